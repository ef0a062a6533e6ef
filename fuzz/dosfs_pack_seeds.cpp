// Writes the seeds of dosfs_pack_fuzz into the folder given: zips made as the pack tests
// make them (tests/support/zip_maker.h) and packs of the other forms by libarchive's
// writer, so no binary seed is kept in the tree. run_fuzz
// calls it before the target's first run.
#include <fstream>
#include <string>
#include <vector>

#include "form_maker.h"
#include "zip_maker.h"

namespace {

zip_maker::RawMember raw(const std::string& name, const std::string& data, uint16_t method = 8) {
  zip_maker::RawMember m;
  m.name = name;
  m.data = data;
  m.method = method;
  return m;
}

bool write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::string made_by_libarchive(const std::string& path) {
  {
    zip_maker::ZipMaker z(path);
    z.add("ART/PIECE.ANS", "\x1b[1;31mpiece\r\n\x1aSAUCE");
    z.add("ART/", "", zip_maker::Kind::directory);
    z.add("a long name.ans", std::string(3000, 'x'), zip_maker::Kind::stored);
    z.add("..\\C:evil.ans", "evil");
    z.close();
  }
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A pack of another form written by libarchive: a piece, a folder, a link, a name that
// would climb out. `format` and `filter` are libarchive's codes.
bool made_as(const std::string& path, int format, int filter) {
  return form_maker::write_pack(path, format, filter,
                                {{"ART/", AE_IFDIR, "", "", ""},
                                 {"ART/PIECE.ANS", AE_IFREG, "\x1b[1;31mpiece\r\n\x1aSAUCE", "", ""},
                                 {"ART/LINK.ANS", AE_IFLNK, "", "PIECE.ANS", ""},
                                 {"../C:evil.ans", AE_IFREG, "evil", "", ""}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  const std::string made = made_by_libarchive(dir + "/seed-made.zip");
  zip_maker::RawMember renamed = raw("A.ANS", "a"), secret = raw("SECRET.ANS", "s", 0),
                       link = raw("LINK.ANS", "A.ANS", 0), unicode = raw("caf\x82.ANS", "u");
  renamed.central_name = "C.ANS";
  secret.flags = 1;
  link.unix_mode = zip_maker::kUnixLink;
  unicode.central_extra = zip_maker::unicode_path_field(unicode.name, "caf\xc3\xa9.ANS");
  const bool ok =
      write(dir + "/seed-raw.zip",
            zip_maker::raw_zip({raw("ONE.ANS", "one"), renamed, secret, link, unicode,
                                raw("IMPL.ANS", "x", 6)}, {5, 4, 3, 2, 1, 0})) &&
      write(dir + "/seed-overlap.zip", zip_maker::overlapping_zip(8, std::string(500, 'o'))) &&
      write(dir + "/seed-joined.zip", zip_maker::raw_zip({raw("FIRST.ANS", "f")}) + made) &&
      write(dir + "/seed-sfx.zip", "MZ" + std::string(300, '\x90') + made) &&
      write(dir + "/seed-cut.zip", made.substr(0, made.size() / 2)) &&
      made_as(dir + "/seed.tar", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE) &&
      made_as(dir + "/seed.tar.gz", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_GZIP) &&
      made_as(dir + "/seed.tar.xz", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_XZ) &&
      made_as(dir + "/seed.7z", ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE) &&
      made_as(dir + "/seed.iso", ARCHIVE_FORMAT_ISO9660, ARCHIVE_FILTER_NONE) &&
      write(dir + "/seed.arj", std::string("\x60\xea\x22\x00\x0b\x01\x02\x00", 8));
  return ok ? 0 : 1;
}
