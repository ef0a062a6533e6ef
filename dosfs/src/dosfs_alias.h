// The alias machinery of the directory scan: a compact table of short names, and the
// aliases given out in one scan. Internal to the file services (and their tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dosfs.h"

namespace dosfs {

// A set of short names (at most 12 characters, NUL-padded) with a number each, in one
// open-addressed array: 16 bytes a slot and no allocation per name.
struct NameSlot {
  char name[kMaxName83];  // all NUL: a free slot
  uint32_t value;
};
struct NameTable {
  std::vector<NameSlot> slots;  // a power of two in size, at most half in use
  size_t count = 0;
};
// The number kept for a name, or null when it is not in the table.
uint32_t* name_table_find(NameTable& t, const char* name, size_t len);
// The number kept for a name, added with 0 when new. `len`: 1 to 12. The reference lasts
// until the next insert.
uint32_t& name_table_insert(NameTable& t, const char* name, size_t len);

// The aliases given out in one scan of one directory, in directory order.
//   taken:  the upper-cased valid names of the directory that contain '~' (only those can
//           equal an alias);
//   next:   per stem and extension, the next one-digit number to try (1-9; 10 when used up);
//   shared: per cut stem, extension and digit count, the next number to try: from ~10 on
//           the stem is cut shorter, so stems that begin alike share one count.
// So the memory is a slot per distinct stem, not per file, and equal stems stay linear.
struct AliasTable {
  NameTable taken;
  NameTable next;
  NameTable shared;
};
// Records a valid 8.3 name of the directory, so no alias equals it.
void alias_table_reserve(AliasTable& t, const std::string& valid_name);
// Gives the next listed host name that is not valid 8.3 its alias (NUL-terminated, upper
// case, "LONGNA~1.ANS"). False only when every number of its stem is used.
bool alias_table_assign(AliasTable& t, const std::string& host_name, char out[kMaxName83 + 1]);

}  // namespace dosfs
