/*
 * Builds files with a SAUCE record byte by byte and checks what the reader makes of them. Fields
 * holds a valid record; a test changes a few members, record() turns them into bytes, and
 * art_file() puts art, an end-of-file mark and an optional comment block in front. Two tests hand
 * such bytes straight to sauce_parse through parse(), while the last stores them on disk and in a
 * zip and reads them with text_open and sauce_read. Damage to an optional part should cost that
 * part alone, whereas a record that is cut, displaced or of another version is not found.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "dosfs.h"
#include "dosfs_sauce.h"
#include "temp_dir.h"
#include "zip_maker.h"

using namespace dosfs;

namespace {

// The fields a test record is made of; each test case changes a few.
struct Fields {
  std::string title = "Moon", author = "ann", group = "grp", date = "19970314";
  uint32_t size = 0;  // 0: the size of the art before it
  uint8_t data_type = 1, file_type = 1;
  uint16_t tinfo[4] = {80, 25, 0, 0};
  uint8_t comment_count = 0, flags = 0;
  std::string font = "IBM VGA";
};

// Gives a field exactly n bytes: resize pads a short string and cuts a long one, so an oversized
// value cannot shift the fields behind it.
std::string padded(std::string s, size_t n, char pad) {
  s.resize(n, pad);
  return s;
}
// Appends the low `bytes` bytes of v, least significant first: 11 in four bytes becomes 0B 00 00
// 00.
void put_le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string record(const Fields& f) {
  // The widths must add up to the record size: 7 + 35 + 20 + 20 + 8 make 90 bytes of text, then
  // come 4 for the size, 2 for the types, 8 for tinfo, 2 for count and flags and 22 for the font,
  // 128 in all.
  std::string r = "SAUCE00" + padded(f.title, 35, ' ') + padded(f.author, 20, ' ') +
                  padded(f.group, 20, ' ') + padded(f.date, 8, ' ');
  put_le(r, f.size, 4);
  r += static_cast<char>(f.data_type);
  r += static_cast<char>(f.file_type);
  for (uint16_t t : f.tinfo) put_le(r, t, 2);
  r += static_cast<char>(f.comment_count);
  r += static_cast<char>(f.flags);
  r += padded(f.font, 22, '\0');
  EXPECT_EQ(r.size(), kSauceRecordBytes);
  return r;
}

// 11 bytes long. The case without an end-of-file mark sets that number by hand, because it does
// not go through art_file.
const std::string kArt = "\x1b[1;33mHi\r\n";

// The art, its end-of-file mark, `between` and the record of `f` (its size that of the art).
std::string art_file(Fields f, const std::string& between = "") {
  if (f.size == 0) f.size = static_cast<uint32_t>(kArt.size());
  return kArt + "\x1a" + between + record(f);
}

// Five bytes of tag and 64 for each line, so two lines take 133 bytes. The block stores no count;
// the record's comment_count has to match it.
std::string comment_block(const std::vector<std::string>& lines) {
  std::string b = "COMNT";
  for (const std::string& l : lines) b += padded(l, 64, ' ');
  return b;
}

bool parse(const std::string& bytes, SauceRecord& out) {
  return sauce_parse(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                     bytes.size(), out);
}

TEST(Sauce, RecordsAreReadFieldByField) {
  Fields whole;
  Fields cp437 = whole;
  // The explicit length 6 keeps the two NULs, which a plain C string would lose.
  cp437.title = std::string("Caf\x82\0\0", 6);  // code page 437 é, padded with NULs
  Fields bad_date = whole;
  bad_date.date = "19971332";
  Fields leap = whole;
  leap.date = "19990229";
  Fields blank_date = whole;
  blank_date.date = "";
  Fields wrong_size = whole;
  wrong_size.size = 99999;
  Fields two = whole;
  two.comment_count = 2;
  Fields three = whole;
  // Three lines would need 197 bytes before the record, and only 145 are there. The 133 bytes of
  // the rejected block then stand unexplained between art and record, so the size is expected to
  // be unknown.
  three.comment_count = 3;  // the block holds two
  Fields far = whole;
  // No block is written here, so the record directly follows the end-of-file mark and the size
  // still fits although the count is wrong.
  far.comment_count = 255;  // more than the file holds
  Fields old_version = whole;
  std::string v01 = art_file(old_version);
  // The record is the last 128 bytes and its version digits are at offsets 5 and 6, so this turns
  // "00" into "01".
  v01[v01.size() - 128 + 6] = '1';
  const std::string whole_file = art_file(whole);
  struct Case {
    const char* what;
    std::string bytes;
    bool found;
    std::string title, date;
    bool size_known;
    size_t comments;
  } cases[] = {
      {"whole", whole_file, true, "Moon", "19970314", true, 0},
      {"cp437 title with NUL padding", art_file(cp437), true, "Caf\xc3\xa9", "19970314", true, 0},
      {"no end-of-file mark", kArt + record([] { Fields f; f.size = 11; return f; }()), true,
       "Moon", "19970314", true, 0},
      {"month 13", art_file(bad_date), true, "Moon", "", true, 0},
      {"29 February of a common year", art_file(leap), true, "Moon", "", true, 0},
      {"no date", art_file(blank_date), true, "Moon", "", true, 0},
      {"size that disagrees", art_file(wrong_size), true, "Moon", "19970314", false, 0},
      {"comment block", art_file(two, comment_block({"one", "two"})), true, "Moon", "19970314",
       true, 2},
      {"count past its block", art_file(three, comment_block({"one", "two"})), true, "Moon",
       "19970314", false, 0},
      {"count past the file", art_file(far), true, "Moon", "19970314", true, 0},
      {"cut by a byte", whole_file.substr(0, whole_file.size() - 1), false, "", "", false, 0},
      {"bytes after the record", whole_file + "\n", false, "", "", false, 0},
      {"version 01", v01, false, "", "", false, 0},
      {"the record alone, short", std::string("SAUCE00"), false, "", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SauceRecord r;
    ASSERT_EQ(parse(c.bytes, r), c.found);
    if (!c.found) continue;
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.author, "ann");
    EXPECT_EQ(r.group, "grp");
    EXPECT_EQ(r.date, c.date);
    EXPECT_EQ(r.file_size_known, c.size_known);
    // A size that does not fit the file is reported as 0, not as the stored 99999.
    EXPECT_EQ(r.file_size, c.size_known ? kArt.size() : 0u);
    EXPECT_EQ(r.comments.size(), c.comments);
    EXPECT_EQ(r.data_type, 1);
    EXPECT_EQ(r.file_type, 1);
    EXPECT_EQ(r.tinfo[0], 80);
    EXPECT_EQ(r.tinfo[1], 25);
    EXPECT_EQ(r.font, "IBM VGA");
  }
  SauceRecord r;
  // Trailing spaces are padding and get dropped; leading ones belong to the comment and stay.
  ASSERT_TRUE(parse(art_file(two, comment_block({"first line", "  second  "})), r));
  EXPECT_EQ(r.comments, (std::vector<std::string>{"first line", "  second"}));
}

TEST(Sauce, FlagsComeFromTheirBitsOnly) {
  struct Case {
    uint8_t flags;
    bool ice;
    SauceSpacing spacing;
    SauceAspect aspect;
  } cases[] = {
      {0x00, false, SauceSpacing::none, SauceAspect::none},
      {0x01, true, SauceSpacing::none, SauceAspect::none},
      {0x02, false, SauceSpacing::eight, SauceAspect::none},
      {0x04, false, SauceSpacing::nine, SauceAspect::none},
      {0x06, false, SauceSpacing::none, SauceAspect::none},  // 11 means nothing
      {0x08, false, SauceSpacing::none, SauceAspect::legacy},
      {0x10, false, SauceSpacing::none, SauceAspect::square},
      {0x18, false, SauceSpacing::none, SauceAspect::none},
      {0xE0, false, SauceSpacing::none, SauceAspect::none},  // bits that mean nothing
      {0x15, true, SauceSpacing::nine, SauceAspect::square},
  };
  // Spacing is in mask 0x06 and aspect in mask 0x18. 0x15 is 0x10 + 0x04 + 0x01, so square, nine
  // and ice must all be seen at once.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    Fields f;
    f.flags = c.flags;
    SauceRecord r;
    ASSERT_TRUE(parse(art_file(f), r));
    // The raw byte is kept whole, including the bits that have no meaning.
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.ice, c.ice);
    EXPECT_EQ(r.spacing, c.spacing);
    EXPECT_EQ(r.aspect, c.aspect);
  }
}

// A file far longer than a record's reach is read from its end, and a pack's member
// through its pack, each to the record its bytes give.
TEST(Sauce, FilesAndPackMembersAreRead) {
  testing_support::TempDir dir("dosfs_sauce");
  ASSERT_FALSE(dir.path().empty());
  Fields f;
  f.comment_count = 1;
  const std::string big_art(200000, 'x');
  // Set by hand, since record() alone would store 0 and art_file would store the length of kArt.
  f.size = static_cast<uint32_t>(big_art.size());
  const std::string big = big_art + "\x1a" + comment_block({"far"}) + record(f);
  std::ofstream(dir.path() + "/BIG.ANS", std::ios::binary) << big;
  {
    // The inner scope destroys the zip maker before the pack is opened for reading below.
    zip_maker::ZipMaker zip(dir.path() + "/ART.ZIP");
    ASSERT_TRUE(zip.add("in/big.ans", big));
    ASSERT_TRUE(zip.add("plain.ans", kArt));
  }
  struct Case {
    std::string name;
    bool found;
  } cases[] = {{"BIG.ANS", true}, {"ART.ZIP/in/big.ans", true}, {"ART.ZIP/plain.ans", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader r;
    ASSERT_EQ(text_open(r, dir.path() + "/" + c.name), kOk);
    SauceRecord rec;
    bool found = false;
    // Having no record is not an error: plain.ans gives kOk with found false.
    ASSERT_EQ(sauce_read(r, rec, found), kOk);
    ASSERT_EQ(found, c.found);
    if (!found) continue;
    EXPECT_EQ(rec.comments, std::vector<std::string>{"far"});
    EXPECT_TRUE(rec.file_size_known);
    EXPECT_EQ(rec.file_size, big_art.size());
  }
}

}  // namespace
