// Packs of the forms other than zip written by libarchive's writer, entry by entry with the
// type given, for the pack tests and the pack fuzz target's seeds.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <vector>

namespace form_maker {

struct Entry {
  std::string name;
  unsigned type = AE_IFREG;  // AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFCHR ...
  std::string data;
  std::string symlink;   // a symbolic link's target
  std::string hardlink;  // a hard link: the earlier entry it names (no data of its own)
};

// Writes `entries` to `path` in libarchive's `format` (ARCHIVE_FORMAT_...) under its
// `filter` (ARCHIVE_FILTER_...); false when libarchive refuses any of it.
inline bool write_pack(const std::string& path, int format, int filter,
                       const std::vector<Entry>& entries) {
  struct archive* a = archive_write_new();
  bool ok = archive_write_set_format(a, format) == ARCHIVE_OK &&
            archive_write_add_filter(a, filter) == ARCHIVE_OK &&
            archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
  for (const Entry& e : entries) {
    if (!ok) break;
    const bool has_data = e.hardlink.empty() && !e.data.empty();
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, has_data ? static_cast<la_int64_t>(e.data.size()) : 0);
    if (!e.symlink.empty()) archive_entry_set_symlink(entry, e.symlink.c_str());
    if (!e.hardlink.empty()) archive_entry_set_hardlink(entry, e.hardlink.c_str());
    if (e.type == AE_IFCHR) archive_entry_set_rdev(entry, 0x0101);
    ok = archive_write_header(a, entry) == ARCHIVE_OK &&
         (!has_data || archive_write_data(a, e.data.data(), e.data.size()) ==
                           static_cast<la_ssize_t>(e.data.size()));
    archive_entry_free(entry);
  }
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok;
}

}  // namespace form_maker
