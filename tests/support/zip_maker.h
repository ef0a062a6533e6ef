// Zip packs made on the spot with libarchive's writer, for the pack tests and benchmark:
// no binary fixture in the tree. Members are deflated unless asked to be stored; the
// writer never seeks, so every member's sizes and checksum follow its data.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <string>

namespace zip_maker {

enum class Kind { deflated, stored, directory };

// One pack being written, member after member.
class ZipMaker {
 public:
  // `utf8_names`: the names are UTF-8 and flagged so; otherwise stored as bytes, unflagged,
  // as DOS tools stored them.
  explicit ZipMaker(const std::string& path, bool utf8_names = false)
      : a_(archive_write_new()), utf8_names_(utf8_names) {
    ok_ = archive_write_set_format_zip(a_) == ARCHIVE_OK &&
          (!utf8_names || archive_write_set_options(a_, "zip:hdrcharset=UTF-8") == ARCHIVE_OK) &&
          archive_write_open_filename(a_, path.c_str()) == ARCHIVE_OK;
  }
  ~ZipMaker() { close(); }
  ZipMaker(const ZipMaker&) = delete;
  ZipMaker& operator=(const ZipMaker&) = delete;

  // Adds a member; false when the writer failed (then or before).
  bool add(const std::string& name, const std::string& data, Kind kind = Kind::deflated) {
    if (!ok_) return false;
    if (kind == Kind::stored)
      archive_write_zip_set_compression_store(a_);
    else
      archive_write_zip_set_compression_deflate(a_);
    archive_entry* e = archive_entry_new();
    if (utf8_names_)
      archive_entry_set_pathname_utf8(e, name.c_str());
    else
      archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, kind == Kind::directory ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(e, kind == Kind::directory ? 0755 : 0644);
    archive_entry_set_size(e, kind == Kind::directory ? 0 : static_cast<la_int64_t>(data.size()));
    ok_ = archive_write_header(a_, e) == ARCHIVE_OK;
    if (ok_ && kind != Kind::directory && !data.empty())
      ok_ = archive_write_data(a_, data.data(), data.size()) == static_cast<la_ssize_t>(data.size());
    archive_entry_free(e);
    return ok_;
  }

  // Writes the central directory and closes the file; false when anything failed.
  bool close() {
    if (a_ == nullptr) return ok_;
    ok_ = archive_write_close(a_) == ARCHIVE_OK && ok_;
    archive_write_free(a_);
    a_ = nullptr;
    return ok_;
  }

 private:
  archive* a_;
  bool utf8_names_;
  bool ok_ = false;
};

}  // namespace zip_maker
