// DOS wildcard masks. DOS did not match strings: it spread the mask and the name over the
// two blank-padded fields of a directory entry (8 name, 3 extension) and compared those
// eleven characters one by one. So "*" only fills its own field, "?" also matches the
// padding ("A?.ANS" finds "A.ANS"), and "*" alone finds only names without an extension.
#include <cstring>

#include "dosfs.h"

namespace dosfs {

namespace {

constexpr size_t kFields = kNameField + kExtField;


// Spreads a mask over the fields: "*" fills the rest of its field with "?", characters
// beyond a field's width are dropped (as DOS did), and a second dot ends the extension.
void spread_mask(const char* mask, char fields[kFields]) {
  std::memset(fields, ' ', kFields);
  const char* p = mask;
  for (size_t i = 0; *p && *p != '.'; ++p) {
    if (*p == '*') {
      while (i < kNameField) fields[i++] = '?';
    } else if (i < kNameField) {
      fields[i++] = *p;
    }
  }
  if (*p != '.') return;
  ++p;
  for (size_t i = 0; *p && *p != '.'; ++p) {
    if (*p == '*') {
      while (i < kExtField) fields[kNameField + i++] = '?';
    } else if (i < kExtField) {
      fields[kNameField + i++] = *p;
    }
  }
}

// Spreads a name over the fields; false when it does not fit them (more than 8 name or 3
// extension characters, or a second dot), so "*.ANS" never matches "FOO.ANSI".
bool spread_name(const char* name, char fields[kFields]) {
  std::memset(fields, ' ', kFields);
  const char* p = name;
  size_t i = 0;
  for (; *p && *p != '.'; ++p) {
    if (i == kNameField) return false;
    fields[i++] = *p;
  }
  if (*p != '.') return true;
  ++p;
  for (i = 0; *p; ++p) {
    if (i == kExtField || *p == '.') return false;
    fields[kNameField + i++] = *p;
  }
  return true;
}

}  // namespace

bool mask_matches(const char* mask, const char* name83) {
  if (mask == nullptr || name83 == nullptr) return false;
  char m[kFields], n[kFields];
  spread_mask(mask, m);
  if (!spread_name(name83, n)) return false;
  for (size_t i = 0; i < kFields; ++i) {
    if (m[i] == '?') continue;
    if (ascii_upper(m[i]) != ascii_upper(n[i])) return false;
  }
  return true;
}

}  // namespace dosfs
