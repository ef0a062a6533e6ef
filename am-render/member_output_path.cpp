#include "member_output_path.h"

#include <vector>

#include "dosfs.h"

namespace am_render {

namespace {

constexpr char kControlReplacement = '_';
// U+0080 to U+009F, the C1 controls, are 0xC2 and one byte of 0x80 to 0x9F in UTF-8.
constexpr unsigned char kC1Lead = 0xC2, kC1SecondFirst = 0x80, kC1SecondLast = 0x9F;

bool is_c1_second(unsigned char b) { return b >= kC1SecondFirst && b <= kC1SecondLast; }

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

PackOutputPath pack_member_output_path(const std::string& member) {
  std::vector<std::string> parts;
  std::string part;
  auto end_part = [&] {
    // "C:" or "C:NAME" at the front named a drive on DOS: the letter and colon go, as
    // often as they stand there ("C:D:NAME"), so that the path kept never begins with one.
    while (parts.empty() && part.size() >= 2 && is_ascii_letter(part[0]) && part[1] == ':')
      part.erase(0, 2);
    if (!part.empty() && part != "." && part != "..") parts.push_back(part);
    part.clear();
  };
  for (size_t i = 0; i < member.size();) {
    if (is_separator(member[i])) {
      end_part();
      ++i;
      continue;
    }
    // A control (C0, DEL, C1) or a byte of no UTF-8 character would act on a terminal
    // that lists the folder: one '_' each.
    const size_t len = dosfs::host_text_printable_at(member, i);
    if (len == 0) {
      part += kControlReplacement;
      ++i;
      if (i < member.size() && static_cast<unsigned char>(member[i - 1]) == kC1Lead &&
          is_c1_second(static_cast<unsigned char>(member[i])))
        ++i;  // a C1 control is two bytes in UTF-8 and one character
      continue;
    }
    part.append(member, i, len);
    i += len;
  }
  end_part();
  PackOutputPath out;
  for (const std::string& p : parts) {
    if (!out.path.empty()) out.path += '/';
    out.path += p;
  }
  // A leading "./" (as tar writes "./ART/X.ANS") goes without a word: it changes nothing.
  size_t plain = 0;
  while (member.compare(plain, 2, "./") == 0) plain += 2;
  out.cleaned = member.compare(plain, std::string::npos, out.path) != 0;
  return out;
}

}  // namespace am_render
