/*
 * Checks how a file is recognised as a pack, and of which kind. The helpers build small files
 * holding just the signature bytes in question, mostly followed by ordinary art, and the table
 * asks for the kind of each. Contents come first and the name's ending is the fallback. The last
 * test covers the stem left when a pack ending is removed.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "dosfs_pack.h"
#include "temp_dir.h"

using namespace dosfs;

namespace {

// A tar header for `name` (ustar), its checksum made to hold or, with `bad_sum`, off by one.
std::string tar_header(const std::string& name, bool bad_sum = false) {
  std::string h(512, '\0');
  h.replace(0, name.size(), name);
  h.replace(100, 7, "0000644");
  h.replace(124, 11, "00000000005");
  h[156] = '0';
  h.replace(257, 6, std::string("ustar\0", 6));
  // The tar checksum is taken with its own field read as eight blanks, so they must be in place
  // before the sum and the digits go in after it.
  h.replace(148, 8, "        ");
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  char field[8];
  std::snprintf(field, sizeof field, "%06o", sum + (bad_sum ? 1 : 0));
  // Six octal digits and a NUL replace seven of the blanks; the eighth stays.
  h.replace(148, 7, std::string(field, 6) + '\0');
  // "hello" is the five bytes the size field announces, 507 zeros fill its block to 512, and 1024
  // more are the two empty blocks that end a tar.
  return h + "hello" + std::string(1024 + 507, '\0');
}

// An LHA level 0 header's front: size and sum, "-lh5-", the fields to the level byte.
std::string lha_front(unsigned char level) {
  // The explicit length keeps the NUL, which would otherwise end the string. With 2 + 5 + 12 bytes
  // here and one more below, the level falls at offset 20.
  std::string h = std::string("\x22\x00", 2) + "-lh5-" + std::string(12, '\0');
  h += static_cast<char>(0x20);
  h += static_cast<char>(level);
  return h + "\x05PIECE" + std::string(8, '\0');
}

// An ANSI piece as a viewer would be given one.
const std::string kArt = "\x1b[0;1;33mAN ANSI PIECE\r\n\x1b[0m";

class PackKinds : public ::testing::Test {
 protected:
  // Returns the path, so that a table row can make its file and name it in one expression.
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = temp_.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string write_gzip(const std::string& name, const std::string& bytes) {
    const std::string path = temp_.path() + "/" + name;
    gzFile g = gzopen(path.c_str(), "wb");
    gzwrite(g, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(g);
    return path;
  }
  testing_support::TempDir temp_{"pack-kind"};
};

TEST_F(PackKinds, ToldBySignatureThenByNameAndNeverByChance) {
  struct Case {
    const char* what;
    std::string path;
    PackKind kind;
  };
  ASSERT_EQ(mkdir((temp_.path() + "/ART.ZIP").c_str(), 0755), 0);
  // A signature beats the name, as with the 7z called B.ZIP. A signature alone may not be enough:
  // ARJ's two bytes need a believable size after them (0x0022 passes, 0xFFFF does not), and a gzip
  // counts only if it holds a tar. The ISO literal is split after "\x01" because the C that
  // follows would be read as another hex digit.
  const Case cases[] = {
      {"art", write("PIECE.ANS", kArt), PackKind::none},
      {"art named as a pack", write("PIECE.ZIP", kArt), PackKind::zip},
      {"art named as a tar", write("PIECE.TGZ", kArt), PackKind::tar},
      {"a folder named as a pack", temp_.path() + "/ART.ZIP", PackKind::none},
      {"a zip under another name", write("A.ANS", std::string("PK\x03\x04", 4) + kArt), PackKind::zip},
      {"a 7z named .zip", write("B.ZIP", "7z\xbc\xaf\x27\x1c" + kArt), PackKind::seven_zip},
      {"RAR 4", write("C.DAT", std::string("Rar!\x1a\x07\x00", 7) + kArt), PackKind::rar},
      {"RAR 5", write("D.DAT", std::string("Rar!\x1a\x07\x01\x00", 8) + kArt), PackKind::rar},
      {"cab", write("E.DAT", std::string("MSCF\0\0\0\0", 8) + kArt), PackKind::cab},
      {"LHA", write("F.DAT", lha_front(0)), PackKind::lha},
      {"LHA's method with no LHA level", write("G.ANS", lha_front(9)), PackKind::none},
      {"ARJ", write("H.ANS", std::string("\x60\xea\x22\x00", 4) + kArt), PackKind::arj},
      {"ARJ's bytes with no ARJ header size", write("I.ANS", "\x60\xea\xff\xff" + kArt), PackKind::none},
      {"a tar", write("J.ANS", tar_header("PIECE.ANS")), PackKind::tar},
      {"a tar's checksum off by one", write("K.ANS", tar_header("PIECE.ANS", true)), PackKind::none},
      {"a gzip of a tar", write_gzip("L.ANS", tar_header("PIECE.ANS")), PackKind::tar},
      {"a gzip of art", write_gzip("M.ANS", kArt), PackKind::none},
      {"ISO 9660", write("N.DAT", std::string(32768, '\0') + "\x01" "CD001\x01" + std::string(2041, '\0')),
       PackKind::iso9660},
      {"ARJ by name", write("O.Arj", kArt), PackKind::arj},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pack_kind(c.path), c.kind);
    EXPECT_EQ(is_pack_path(c.path), c.kind != PackKind::none);
  }
}

// Double endings go as a whole, but ".gz" alone is not a pack ending and stays, as does ".DAT".
TEST(PackNameStems, TheFormsEndingGoes) {
  const std::pair<const char*, const char*> cases[] = {
      {"ACID-97.ZIP", "ACID-97"}, {"AM-95.tar.gz", "AM-95"}, {"AM-95.TGZ", "AM-95"},
      {"old.lzh", "old"},         {"ART.DAT", "ART.DAT"},   {".zip", ""},
      {"a.tar.zst", "a"},         {"a.gz", "a.gz"},
  };
  for (const auto& c : cases) EXPECT_EQ(pack_name_stem(c.first), c.second) << c.first;
}

}  // namespace
