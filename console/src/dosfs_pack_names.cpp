// Names around packs: where a pack ends inside a longer path, and a member's name made
// safe to write under a folder.
#include <vector>

#include "dosfs_pack.h"

namespace dosfs {

namespace {

constexpr char kControlReplacement = '_';

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool pack_split_path(const std::string& path, std::string& pack, std::string& member) {
  for (size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string head = path.substr(0, slash);
    if (!is_pack_path(head)) continue;
    size_t rest = slash + 1;
    while (rest < path.size() && path[rest] == '/') ++rest;  // "PACK.ZIP//A" is "A"
    if (rest == path.size()) return false;
    pack = head;
    member = path.substr(rest);
    return true;
  }
  return false;
}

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
  for (char c : member) {
    if (is_separator(c)) {
      end_part();
    } else {
      part += is_control(static_cast<unsigned char>(c)) ? kControlReplacement : c;
    }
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

}  // namespace dosfs
