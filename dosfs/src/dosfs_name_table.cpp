// A compact hash table of short names for the alias bookkeeping of a directory scan:
// linear probing over fixed 12-byte keys, doubled when half full.
#include <cstring>

#include "dosfs.h"
#include "dosfs_alias.h"

namespace dosfs {

namespace {

constexpr size_t kFirstSlots = 16;

// FNV-1a over the padded key.
size_t hash_key(const char key[kMaxName83]) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < kMaxName83; ++i) {
    h ^= static_cast<unsigned char>(key[i]);
    h *= 0x100000001b3ull;
  }
  return static_cast<size_t>(h ^ (h >> 32));
}

// The key of a name: its characters, NUL-padded to 12. False for a name that cannot be one.
bool make_key(const char* name, size_t len, char key[kMaxName83]) {
  if (len == 0 || len > kMaxName83) return false;
  std::memset(key, 0, kMaxName83);
  std::memcpy(key, name, len);
  return true;
}

// The slot holding `key`, or the free slot where it would go.
NameSlot& probe(NameTable& t, const char key[kMaxName83]) {
  size_t mask = t.slots.size() - 1;
  for (size_t i = hash_key(key) & mask;; i = (i + 1) & mask) {
    NameSlot& s = t.slots[i];
    if (s.name[0] == '\0' || std::memcmp(s.name, key, kMaxName83) == 0) return s;
  }
}

// Makes room for `n` names without growing again.
void reserve(NameTable& t, size_t n) {
  size_t want = kFirstSlots;
  while (want < 2 * n) want *= 2;
  if (want <= t.slots.size()) return;
  std::vector<NameSlot> old;
  old.swap(t.slots);
  t.slots.assign(want, NameSlot{});
  for (const NameSlot& s : old) {
    if (s.name[0] != '\0') probe(t, s.name) = s;
  }
}

}  // namespace

uint32_t* name_table_find(NameTable& t, const char* name, size_t len) {
  char key[kMaxName83];
  if (t.slots.empty() || !make_key(name, len, key)) return nullptr;
  NameSlot& s = probe(t, key);
  return s.name[0] == '\0' ? nullptr : &s.value;
}

uint32_t& name_table_insert(NameTable& t, const char* name, size_t len) {
  static uint32_t nowhere;  // for a name that cannot be a key; callers never pass one
  char key[kMaxName83];
  if (!make_key(name, len, key)) return nowhere = 0;
  if (2 * (t.count + 1) > t.slots.size()) reserve(t, t.count + 1);
  NameSlot& s = probe(t, key);
  if (s.name[0] == '\0') {
    std::memcpy(s.name, key, kMaxName83);
    s.value = 0;
    ++t.count;
  }
  return s.value;
}

}  // namespace dosfs
