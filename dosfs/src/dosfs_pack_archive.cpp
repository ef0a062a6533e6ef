// libarchive's reader of the pack forms other than zip, and the look into a compressed
// stream that tells a compressed tar from any other compressed file.
#include <archive.h>
#include <unistd.h>

#include <string>

#include "dosfs_pack_kind.h"

namespace dosfs {

namespace {

constexpr size_t kTarBlock = 512;
constexpr size_t kSniffBlockBytes = 16 * 1024;

// The filters a tar may come under. libarchive falls back on the external program when
// it was built without a library (a warning, not a failure), so only a failure counts.
bool add_filters(struct archive* a) {
  return archive_read_support_filter_gzip(a) >= ARCHIVE_WARN &&
         archive_read_support_filter_bzip2(a) >= ARCHIVE_WARN &&
         archive_read_support_filter_xz(a) >= ARCHIVE_WARN &&
         archive_read_support_filter_zstd(a) >= ARCHIVE_WARN;
}

}  // namespace

struct archive* archive_forms_reader_new() {
  struct archive* a = archive_read_new();
  if (a == nullptr) return nullptr;
  const bool ok = add_filters(a) && archive_read_support_format_7zip(a) == ARCHIVE_OK &&
                  archive_read_support_format_rar(a) == ARCHIVE_OK &&
                  archive_read_support_format_rar5(a) == ARCHIVE_OK &&
                  archive_read_support_format_lha(a) == ARCHIVE_OK &&
                  archive_read_support_format_tar(a) == ARCHIVE_OK &&
                  archive_read_support_format_cab(a) == ARCHIVE_OK &&
                  archive_read_support_format_iso9660(a) == ARCHIVE_OK &&
                  // LHA names are bytes of the packer's DOS code page, which libarchive
                  // would take as Japanese (failing on most of them): as ISO-8859-1 every
                  // byte is one character, and lha_name_bytes takes the bytes back.
                  archive_read_set_format_option(a, "lha", "hdrcharset", "ISO-8859-1") == ARCHIVE_OK;
  if (ok) return a;
  archive_read_free(a);
  return nullptr;
}

bool is_lha(struct archive* a) { return archive_format(a) == ARCHIVE_FORMAT_LHA; }

void lha_name_bytes(std::string& name) {
  // Every character is U+0000 to U+00FF: one byte, or 0xC2/0xC3 and one more.
  std::string bytes;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < name.size()) {
      bytes += static_cast<char>((c & 0x03) << 6 | (static_cast<unsigned char>(name[++i]) & 0x3F));
    } else {
      bytes += static_cast<char>(c);
    }
  }
  name.swap(bytes);
}

bool compressed_tar_at_front(int fd) {
  struct archive* a = archive_read_new();
  if (a == nullptr) return false;
  // The raw format hands out the decompressed bytes as they are: its first 512 must be
  // a tar header.
  unsigned char block[kTarBlock];
  size_t got = 0;
  struct archive_entry* entry = nullptr;
  if (add_filters(a) && archive_read_support_format_raw(a) == ARCHIVE_OK &&
      lseek(fd, 0, SEEK_SET) == 0 && archive_read_open_fd(a, fd, kSniffBlockBytes) == ARCHIVE_OK &&
      archive_read_next_header(a, &entry) == ARCHIVE_OK) {
    while (got < sizeof block) {
      la_ssize_t r = archive_read_data(a, block + got, sizeof block - got);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
  }
  archive_read_free(a);
  lseek(fd, 0, SEEK_SET);
  return got == sizeof block && is_tar_header(block);
}

}  // namespace dosfs
