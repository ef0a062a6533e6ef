// The mask matcher and the alias maker over any names. The input is a mask and a directory
// of host names, one per line. As a scan does, the valid 8.3 names are reserved first and
// every other name then gets its alias. Every alias is a valid 8.3 name of at most 12
// characters, in upper case, with its "~N", equal to no valid name of the directory and to
// no other alias; every valid name matches itself and "*.*". Each name is also a pack
// member's as stored: it comes out as UTF-8 (itself when it was UTF-8), and the path
// written for it holds only printable characters in parts that cannot climb out.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dosfs.h"
#include "dosfs_alias.h"
#include "dosfs_pack.h"
#include "fuzz_check.h"
#include "member_output_path.h"
#include "utf8.h"

namespace {

constexpr size_t kMaxNames = 2000;

std::string upper(std::string s) {
  for (char& c : s) c = dosfs::ascii_upper(c);
  return s;
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The input's lines; a NUL ends a name early, as it would end a C string.
std::vector<std::string> split_lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size && lines.size() <= kMaxNames; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(data[i]);
    }
  }
  for (std::string& l : lines) l = std::string(l.c_str());
  return lines;
}

void check_alias(const char* alias, const std::set<std::string>& reserved,
                 std::set<std::string>& given) {
  const size_t len = strnlen(alias, dosfs::kMaxName83 + 1);
  FUZZ_CHECK(len >= 3 && len <= dosfs::kMaxName83, "an alias has 3 to 12 characters");
  const std::string a(alias, len);
  FUZZ_CHECK(dosfs::is_valid_83(a), "an alias is a valid 8.3 name");
  FUZZ_CHECK(upper(a) == a, "an alias is upper case");
  FUZZ_CHECK(a.find('~') != std::string::npos, "an alias carries its ~N");
  FUZZ_CHECK(reserved.count(a) == 0, "an alias equals no valid name of the directory");
  FUZZ_CHECK(given.insert(a).second, "no two aliases are equal");
  FUZZ_CHECK(dosfs::mask_matches("*.*", alias), "*.* finds an alias");
}

bool is_utf8(const std::string& s) { return console::utf8_well_formed(s.data(), s.size()); }

void check_member_name(const std::string& stored) {
  std::string name;
  dosfs::pack_name_to_utf8(stored.c_str(), name);
  FUZZ_CHECK(is_utf8(name), "a member's name comes out as UTF-8");
  if (is_utf8(stored)) FUZZ_CHECK(name == stored, "a UTF-8 name is kept as it is");
  const std::string path = am_render::pack_member_output_path(name).path;
  if (path.empty()) return;  // nothing to write: refused
  FUZZ_CHECK(path.front() != '/' && path.back() != '/', "a written path is relative");
  size_t part_start = 0;
  for (size_t i = 0; i <= path.size();) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(part_start, i - part_start);
      FUZZ_CHECK(!part.empty() && part != "." && part != "..", "no part climbs out or is empty");
      part_start = ++i;
      continue;
    }
    const size_t len = dosfs::host_text_printable_at(path, i);
    FUZZ_CHECK(len > 0 && path[i] != '\\', "a written path is printable, without '\\'");
    i += len;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines = split_lines(data, size);
  const std::string mask = lines.front();
  lines.erase(lines.begin());

  dosfs::AliasTable table;
  std::set<std::string> reserved, given;
  for (const std::string& name : lines) {
    check_member_name(name);
    dosfs::mask_matches(mask.c_str(), name.c_str());  // any mask, any name: no crash
    if (!dosfs::is_valid_83(name)) continue;
    FUZZ_CHECK(name.size() <= dosfs::kMaxName83, "a valid name has at most 12 characters");
    dosfs::alias_table_reserve(table, name);
    reserved.insert(upper(name));
    FUZZ_CHECK(dosfs::mask_matches("*.*", name.c_str()), "*.* finds every valid name");
    if (!has_wildcard(name))
      FUZZ_CHECK(dosfs::mask_matches(name.c_str(), upper(name).c_str()),
                 "a valid name matches itself, whatever the case");
  }
  for (const std::string& name : lines) {
    if (dosfs::is_valid_83(name)) continue;
    char alias[dosfs::kMaxName83 + 1];
    std::memset(alias, 0x55, sizeof alias);
    if (dosfs::alias_table_assign(table, name, alias)) check_alias(alias, reserved, given);
  }
  return 0;
}
