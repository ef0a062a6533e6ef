// Names around packs: where a pack ends inside a longer path, and a member's name as
// UTF-8.
#include <cstring>

#include "cp437.h"
#include "dosfs_pack.h"
#include "utf8.h"

namespace dosfs {

namespace {

constexpr unsigned char kFirstNonAscii = 0x80;

bool is_ascii(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= kFirstNonAscii) return false;
  return true;
}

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

void pack_name_to_utf8(const char* stored, std::string& out) {
  if (is_ascii(stored)) {  // nearly every name: the same in both readings
    out.assign(stored);
    return;
  }
  const size_t n = std::strlen(stored);
  if (console::utf8_well_formed(stored, n)) {
    out.assign(stored, n);
    return;
  }
  out.clear();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(stored[i]);
    if (b < kFirstNonAscii)
      out.push_back(stored[i]);
    else
      console::utf8_append(out, console::cp437_unicode(b));
  }
}

}  // namespace dosfs
