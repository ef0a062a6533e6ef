// 8.3 names and the short aliases of host names that are not one.
//
// An alias is STEM~N.EXT: the valid characters of the name before its last dot, upper
// case, cut so that STEM~N fills at most 8 characters (6 while N has one digit), and the
// first three valid characters after the last dot. N is the lowest number whose alias
// equals neither a valid name of the directory nor an alias given out earlier in the same
// directory order, so an unchanged directory lists every file under the same alias in
// every scan.
//
// Why the table stays small: an alias always holds '~', so only valid names holding '~'
// are kept. While N has one digit the stem is the whole key (at most 6 characters), so two
// different keys cannot produce the same alias, and the per-key counter alone avoids
// repeats; only aliases with N of two or more digits, whose stem is cut shorter, can be
// met from another key and are kept in `taken`.
#include <cstring>

#include "dosfs.h"

namespace dosfs {

namespace {

constexpr uint32_t kFirstSharedNumber = 10;  // from here on stems are cut below 6

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The characters DOS allowed in a file name besides letters and digits.
bool is_name_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// The upper-case valid characters of s[from, to), at most `limit` of them.
std::string valid_upper(const std::string& s, size_t from, size_t to, size_t limit) {
  std::string out;
  for (size_t i = from; i < to && out.size() < limit; ++i) {
    if (is_name_char(static_cast<unsigned char>(s[i]))) out += ascii_upper(s[i]);
  }
  return out;
}

// The alias of number n for a stem and extension.
std::string alias_for(const std::string& stem, const std::string& ext, uint32_t n) {
  std::string digits = std::to_string(n);
  size_t room = kNameField - 1 - digits.size();
  std::string alias = stem.substr(0, room) + "~" + digits;
  if (!ext.empty()) alias += "." + ext;
  return alias;
}

}  // namespace

bool is_valid_83(const std::string& host_name) {
  size_t dot = host_name.find('.');
  size_t base_len = dot == std::string::npos ? host_name.size() : dot;
  if (base_len < 1 || base_len > kNameField) return false;
  if (dot != std::string::npos) {
    size_t ext_len = host_name.size() - dot - 1;
    if (ext_len < 1 || ext_len > kExtField) return false;
  }
  for (size_t i = 0; i < host_name.size(); ++i) {
    if (i == dot) continue;
    if (!is_name_char(static_cast<unsigned char>(host_name[i]))) return false;
  }
  return true;
}

void alias_table_reserve(AliasTable& t, const std::string& valid_name) {
  if (valid_name.find('~') == std::string::npos) return;
  std::string upper;
  for (char c : valid_name) upper += ascii_upper(c);
  t.taken.insert(upper);
}

bool alias_table_assign(AliasTable& t, const std::string& host_name, char out[kMaxName83 + 1]) {
  size_t dot = host_name.rfind('.');
  size_t base_end = dot == std::string::npos ? host_name.size() : dot;
  std::string stem = valid_upper(host_name, 0, base_end, kAliasStem);
  if (stem.empty()) stem = "_";  // nothing usable before the dot
  std::string ext = dot == std::string::npos
                        ? std::string()
                        : valid_upper(host_name, dot + 1, host_name.size(), kExtField);
  uint32_t& n = t.next[stem + "." + ext];
  if (n == 0) n = 1;
  while (n <= kMaxAliasNumber) {
    uint32_t tried = n++;
    std::string alias = alias_for(stem, ext, tried);
    if (t.taken.count(alias) != 0) continue;
    if (tried >= kFirstSharedNumber) t.taken.insert(alias);
    std::memcpy(out, alias.c_str(), alias.size() + 1);
    return true;
  }
  return false;
}

}  // namespace dosfs
