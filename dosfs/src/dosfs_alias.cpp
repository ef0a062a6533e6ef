// 8.3 names and the short aliases of host names that are not one.
//
// An alias is STEM~N.EXT: the valid characters of the name before its last dot, upper
// case, cut so that STEM~N fills at most 8 characters (6 while N has one digit), and the
// first three valid characters after the last dot. N is the lowest number whose alias
// equals neither a valid name of the directory nor an alias given out earlier in the same
// directory order, so an unchanged directory lists every file under the same alias in
// every scan.
//
// Why this stays linear and small: while N has one digit the alias holds the whole stem
// (at most 6 characters), so only files of that stem and extension compete for it, and a
// count per stem finds the next free number at once. From N = 10 on the stem is cut shorter
// and stems that begin alike meet, so the count moves to the cut stem. Every number below
// a count is used (by an alias or a valid name), which is what makes the count's number
// the lowest free one. Valid names can only equal an alias when they hold '~'; only those
// are kept.
#include <cstring>

#include "dosfs.h"
#include "dosfs_alias.h"

namespace dosfs {

namespace {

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
  if (valid_name.find('~') == std::string::npos || valid_name.size() > kMaxName83) return;
  char upper[kMaxName83];
  for (size_t i = 0; i < valid_name.size(); ++i) upper[i] = ascii_upper(valid_name[i]);
  name_table_insert(t.taken, upper, valid_name.size());
}

bool alias_table_assign(AliasTable& t, const std::string& host_name, char out[kMaxName83 + 1]) {
  size_t dot = host_name.rfind('.');
  size_t base_end = dot == std::string::npos ? host_name.size() : dot;
  std::string stem = valid_upper(host_name, 0, base_end, kAliasStem);
  if (stem.empty()) stem = "_";  // nothing usable before the dot
  std::string ext = dot == std::string::npos
                        ? std::string()
                        : valid_upper(host_name, dot + 1, host_name.size(), kExtField);
  // Try `n` and on from there, up to `last`; the count is left on the number after the
  // one taken, or past `last`.
  auto take = [&](uint32_t& n, uint32_t last) {
    while (n <= last) {
      std::string alias = alias_for(stem, ext, n++);
      if (name_table_find(t.taken, alias.data(), alias.size()) != nullptr) continue;
      std::memcpy(out, alias.c_str(), alias.size() + 1);
      return true;
    }
    return false;
  };
  // One digit: the alias keeps the whole stem, so no other stem can reach it.
  std::string key = stem + "." + ext;
  uint32_t& own = name_table_insert(t.next, key.data(), key.size());
  if (own == 0) own = 1;
  if (take(own, 9)) return true;
  // More digits: the stem is cut to 8 - 1 - digits characters, and every stem that begins
  // with the cut draws from one count.
  uint32_t first = 10;
  for (size_t digits = 2; first <= kMaxAliasNumber; ++digits, first *= 10) {
    std::string cut = std::to_string(digits) + stem.substr(0, kNameField - 1 - digits) + "." + ext;
    uint32_t& n = name_table_insert(t.shared, cut.data(), cut.size());
    if (n == 0) n = first;
    if (take(n, first * 10 - 1)) return true;
  }
  return false;
}

}  // namespace dosfs
