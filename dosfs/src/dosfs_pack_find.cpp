// Find by mask over a pack: the folder scan's listing, names and aliases, in one pass.
//
// A folder scan first reads the whole folder to reserve its valid names, so that no alias
// ever equals one. Over a pack that pass could not stop early: on a pack of 100,000
// members it is a second full pass of its central directory (and of a pack cut short,
// read by its local headers, where a member's size follows its data, skipping it means
// decompressing it), while the listing itself stops at the browser's 5,000th match. So a pack is named in one pass, in its order: every name given out is kept,
// and a member whose name is already taken (a second "X.ANS" from another subfolder, or
// a valid name equal to an earlier member's alias) gets an alias of its own. The names
// in one listing are then all different, and each depends only on the members before
// it, so an unchanged pack lists every member under the same name whatever the mask.
// The cost is a 16-byte slot per member passed, freed at the end.
#include <cstring>

#include "dosfs.h"
#include "dosfs_alias.h"
#include "dosfs_pack.h"

namespace dosfs {

namespace {

// The name a member is listed under, given the names taken before it; false when every
// alias of its stem is used (the member is not listed, as in a folder).
bool name_member(AliasTable& names, const std::string& base, char out[kMaxName83 + 1]) {
  if (base.size() <= kMaxName83 && is_valid_83(base)) {
    char upper[kMaxName83];
    for (size_t i = 0; i < base.size(); ++i) upper[i] = ascii_upper(base[i]);
    // One probe: an insert adds a new name with 0, and every name given out is marked 1.
    uint32_t& given = name_table_insert(names.taken, upper, base.size());
    if (given == 0) {
      given = 1;
      std::memcpy(out, base.c_str(), base.size() + 1);
      return true;
    }
  }
  if (!alias_table_assign(names, base, out)) return false;
  name_table_insert(names.taken, out, std::strlen(out)) = 1;
  return true;
}

}  // namespace

DosError pack_find(const std::string& pack, const char* mask, size_t max_found,
                   const PackFoundVisitor& visit, uint64_t* named, PackForm* form) {
  AliasTable names;
  PackFoundName found;
  const char* m = mask != nullptr ? mask : "";
  uint64_t passed = 0;
  if (named != nullptr) *named = 0;
  return pack_list(pack, max_found, [&](const PackMember& member) {
    if (named != nullptr) *named = ++passed;
    if (!name_member(names, member.base_name, found.name)) return false;
    if (!mask_matches(m, found.name)) return false;
    found.member_path = member.path;
    found.index = member.index;
    visit(found);
    return true;
  }, nullptr, form);
}

}  // namespace dosfs
