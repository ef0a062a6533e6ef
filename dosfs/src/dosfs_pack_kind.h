// What form a pack file is, told from its first bytes and its name, and libarchive's reader
// of every form but zip. Private to the pack reader.
#pragma once

#include <cstdint>
#include <string>

#include "dosfs_pack.h"

struct archive;

namespace dosfs {

// The form of the open regular file `fd` of `size` bytes named `path`: a signature in its
// first bytes decides; without one, the ending of its name; none when neither tells.
PackKind pack_kind_of_file(int fd, uint64_t size, const std::string& path);

// A new libarchive reader of every form that goes through libarchive (7z, RAR, LHA, tar,
// cab, ISO 9660, each tar also under gzip, bzip2, xz or zstd); null without memory.
struct archive* archive_forms_reader_new();

// True when `a` is reading an LHA pack, whose names lha_name_bytes gives as stored.
bool is_lha(struct archive* a);
// An LHA name as libarchive gives it (each stored byte as the ISO-8859-1 character in
// UTF-8) made the bytes stored again.
void lha_name_bytes(std::string& name);

// True when the compressed stream at the front of `fd` (gzip, bzip2, xz or zstd)
// decompresses to a tar header whose checksum holds.
bool compressed_tar_at_front(int fd);

// True when `block` (512 bytes) is a tar header whose checksum holds.
bool is_tar_header(const unsigned char* block);

}  // namespace dosfs
