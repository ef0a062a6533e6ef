/*
 * Checks how a TextReader splits DOS text, each test writing exact bytes to a fixture file and
 * opening it with text_open. The same bytes are read in several styles: character by character as
 * the renderer does, as settings and numbers, and as C lines. They disagree on purpose about a
 * lone CR or LF, but all stop at a Ctrl-Z as if the file ended there. Setting and number reads
 * stop before the line end, so a caller has to skip it before reading the next line. The remaining
 * tests cover number conversion by itself and files that cannot be opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dosfs.h"
#include "temp_dir.h"

using namespace dosfs;

namespace {

// A fresh directory under /tmp for fixture files, removed afterwards.
class DosfsText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    root_ = temp_.path();
  }
  // Writes `bytes` to a file of the test directory and returns its path.
  std::string file(const std::string& bytes, const std::string& name = "f") {
    std::string path = root_ + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // before the path is returned. With the default name, each call overwrites the fixture before
    // it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  testing_support::TempDir temp_{"dosfs_text"};
  std::string root_;
};

// What the renderer's loop sees: each character read, and "|" for each line end it
// handles, until the end of the file.
std::string render_reads(TextReader& r) {
  std::string out;
  for (;;) {
    // Checked before the get as well as after it, because a line may be empty and its end must not
    // be read as a character.
    if (!text_at_line_end(r)) out += static_cast<char>(text_get(r));
    if (text_at_line_end(r)) {
      text_skip_line_end(r);
      out += "|";
      // The end is tested only after a line end was handled. That is why "ab\r\n" gives one "|"
      // and not two, and why an empty file still gives one.
      if (text_at_end(r)) return out;
    }
  }
}

// Every piece text_read_c_line gives with a buffer of `size`, then "#" at the end.
std::vector<std::string> c_lines(TextReader& r, size_t size) {
  std::vector<std::string> out;
  std::vector<char> buf(size);
  for (;;) {
    size_t n = text_read_c_line(r, buf.data(), size);
    if (n == 0) break;
    // The count leaves out the closing NUL, so n is at most size - 1 and this index stays inside
    // the buffer.
    EXPECT_EQ(buf[n], '\0');
    out.emplace_back(buf.data(), n);
  }
  return out;
}

}  // namespace

TEST_F(DosfsText, RendererReadsSeeCrAndCtrlZAsLineEnds) {
  struct Case {
    const char* bytes;
    const char* reads;
  };
  const Case cases[] = {
      {"ab\r\ncd", "ab|cd|"},
      {"ab\rcd\r\n", "ab|cd|"},       // a CR alone ends a line too
      {"ab\ncd", "ab\ncd|"},          // an LF alone is an ordinary character
      {"ab\r\n\r\ncd", "ab||cd|"},
      {"ab\x1A" "cd\r\n", "ab|"},     // nothing behind a Ctrl-Z is read
      {"ab\r\n\x1A" "cd", "ab|"},
      {"\x1A", "|"},
      {"", "|"},
      {"\t\x1B[1m\xDB", "\t\x1B[1m\xDB|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TextReader r;
    ASSERT_EQ(text_open(r, file(c.bytes)), kOk);
    EXPECT_EQ(render_reads(r), c.reads);
    EXPECT_EQ(text_error(r), kOk);
  }
}

TEST_F(DosfsText, CtrlZIsNeverConsumed) {
  TextReader r;
  // The literal is split because "\x1Ab" would be read as one longer hex escape.
  ASSERT_EQ(text_open(r, file("a\x1A" "b")), kOk);
  EXPECT_EQ(text_get(r), 'a');
  // Peek shows the Ctrl-Z while get reports the end. Repeating the round proves that neither the
  // get nor the two skips moves past it to the "b".
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(text_peek(r), kCtrlZ);
    EXPECT_EQ(text_get(r), -1);
    text_skip_line_end(r);
    text_skip_line(r);
    EXPECT_TRUE(text_at_end(r));
  }
}

TEST_F(DosfsText, LineEndSplitAcrossReadBlocksIsOneLineEnd) {
  // Fills the first block up to its last byte, so the CR is that last byte and the LF is the first
  // of the next block.
  std::string bytes(kReadBlockBytes - 1, 'x');
  bytes += "\r\nnext";
  TextReader r;
  ASSERT_EQ(text_open(r, file(bytes)), kOk);
  EXPECT_EQ(text_read_setting(r, kReadBlockBytes).size(), kReadBlockBytes - 1);
  // Has to take both bytes; if it took the CR alone, the next setting would start at the LF and
  // not be "next".
  text_skip_line_end(r);
  EXPECT_EQ(text_read_setting(r, 10), "next");
}

TEST_F(DosfsText, SettingsReads) {
  TextReader r;
  ASSERT_EQ(text_open(r, file("C:\\ART\\A-DIRECTORY-NAME-LONGER-THAN-30\r\n*.ANS\r\n  7\r\n")),
            kOk);
  EXPECT_EQ(text_read_setting(r, 30), "C:\\ART\\A-DIRECTORY-NAME-LONGER");
  EXPECT_EQ(text_read_setting(r, 100), "-THAN-30");  // what lay beyond max is still there
  // A setting read stops in front of the line end, so without this skip the next read would return
  // empty text.
  text_skip_line(r);
  EXPECT_EQ(text_read_setting(r, 12), "*.ANS");
  text_skip_line(r);
  int32_t v = -1;
  bool found = false;
  EXPECT_EQ(text_read_number(r, v, found), kOk);
  EXPECT_TRUE(found);
  EXPECT_EQ(v, 7);
  text_skip_line(r);
  EXPECT_EQ(text_read_setting(r, 30), "");
  EXPECT_TRUE(text_at_end(r));

  // At a Ctrl-Z every further read gives empty text.
  ASSERT_EQ(text_open(r, file("one\x1Atwo\r\n")), kOk);
  EXPECT_EQ(text_read_setting(r, 30), "one");
  text_skip_line(r);
  EXPECT_EQ(text_read_setting(r, 30), "");
  text_skip_line(r);
  EXPECT_EQ(text_read_setting(r, 30), "");
}

// The result says whether the word was a number, and found says whether there was a word at all.
// So "x" is found but invalid, while a file of blanks gives kOk with found false. In both cases
// the value is set to 0.
TEST_F(DosfsText, ReadNumberCases) {
  struct Case {
    const char* bytes;
    DosError result;
    bool found;
    int32_t value;
    const char* rest;  // what text_read_setting reads next
  };
  // Blank lines are crossed in search of a word, and the word is used up even when it is invalid:
  // after ";Line" the rest is " 1 - Directory". 4294967303 is 2^32 + 7, hence 7.
  const Case cases[] = {
      {"  7\r\n", kOk, true, 7, ""},
      {"7 word\r\n", kOk, true, 7, " word"},
      {"+7", kOk, true, 7, ""},
      {"-12\r\n", kOk, true, -12, ""},
      {"$A", kOk, true, 10, ""},
      {"$ff", kOk, true, 255, ""},
      {"x", kInvalidNumber, true, 0, ""},
      {"7x", kInvalidNumber, true, 0, ""},
      {"-", kInvalidNumber, true, 0, ""},
      {"\r\n\r\n\t 42\r\n", kOk, true, 42, ""},   // on a later line
      {"\r\n;Line 1 - Directory", kInvalidNumber, true, 0, " 1 - Directory"},
      {"", kOk, false, 0, ""},
      {" \r\n \r\n", kOk, false, 0, ""},
      {"  \x1A 5", kOk, false, 0, ""},
      {"4294967303", kOk, true, 7, ""},           // wraps at 32 bits
      // 32 characters are taken; the rest of the word stays for the next read.
      {"123456789012345678901234567890123456", kOk, true, -1868547564, "3456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TextReader r;
    ASSERT_EQ(text_open(r, file(c.bytes)), kOk);
    int32_t v = -1;
    // Starts as the opposite of what is expected, so a call that never sets it fails the test.
    bool found = !c.found;
    EXPECT_EQ(text_read_number(r, v, found), c.result);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(text_read_setting(r, 30), c.rest);
  }
}

TEST(DosfsNumber, ConversionTable) {
  struct Case {
    const char* s;
    bool ok;
    int32_t value;
  };
  // Leading blanks are accepted and trailing ones are not. Values are reduced to 32 bits instead
  // of being refused: 2147483648 becomes INT32_MIN and $100000001 becomes 1.
  const Case cases[] = {
      {"5", true, 5},        {"05", true, 5},       {" 5", true, 5},
      {"  ", false, 0},      {"", false, 0},        {"+", false, 0},
      {"-", false, 0},       {"$", false, 0},       {"5 ", false, 0},
      {"5;", false, 0},      {"-9", true, -9},      {"+$1F", true, 31},
      {"$1f", true, 31},     {"1F", false, 0},      {"$G", false, 0},
      {"2147483647", true, 2147483647},             {"2147483648", true, INT32_MIN},
      {"-2147483648", true, INT32_MIN},             {"$FFFFFFFF", true, -1},
      {"$100000001", true, 1},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, which shows that a failed conversion stores 0 too.
    int32_t v = 99;
    EXPECT_EQ(parse_dos_integer(c.s, std::strlen(c.s), v), c.ok) << c.s;
    EXPECT_EQ(v, c.value) << c.s;
  }
  int32_t v = 99;
  EXPECT_FALSE(parse_dos_integer("7\0", 2, v));  // the length counts, not a NUL
}

TEST_F(DosfsText, CLineReads) {
  TextReader r;
  ASSERT_EQ(text_open(r, file("ab\r\ncd\rx\n\r\nlast")), kOk);
  // CRs vanish wherever they stand, so "cd\rx" becomes "cdx", and only an LF ends a line. The last
  // piece has no "\n" because the file has none there.
  EXPECT_EQ(c_lines(r, 200), (std::vector<std::string>{"ab\n", "cdx\n", "\n", "last"}));

  // A buffer of 200 holds 199 characters and the NUL, so 450 arrive as 199 + 199 + 52, and only
  // the last piece carries the line end.
  std::string lng(450, 'z');
  ASSERT_EQ(text_open(r, file(lng + "\r\nend\r\n")), kOk);
  EXPECT_EQ(c_lines(r, 200), (std::vector<std::string>{std::string(199, 'z'),
                                                       std::string(199, 'z'),
                                                       std::string(52, 'z') + "\n", "end\n"}));

  ASSERT_EQ(text_open(r, file("art\r\n\x1B[0m\x1A" "SAUCE00 record\r\n")), kOk);
  EXPECT_EQ(c_lines(r, 200), (std::vector<std::string>{"art\n", "\x1B[0m"}));

  // CRs do not count towards the size: each piece holds 3 bytes.
  ASSERT_EQ(text_open(r, file("\r\ra\r\rb\r\rc\r\rd")), kOk);
  EXPECT_EQ(c_lines(r, 4), (std::vector<std::string>{"abc", "d"}));
}

TEST_F(DosfsText, OpenFailures) {
  TextReader r;
  EXPECT_EQ(text_open(r, root_ + "/missing"), kFileNotFound);
  EXPECT_EQ(text_open(r, root_ + "/nodir/missing"), kPathNotFound);
  EXPECT_EQ(text_open(r, root_), kAccessDenied);
  std::string fifo = root_ + "/fifo";
  // Nothing has this pipe open for writing, so an ordinary blocking open for reading would hang
  // the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(text_open(r, fifo), kAccessDenied);  // refused, not waited on
  // After a failed open the reader behaves like an empty file, and closing it, even twice, has to
  // be harmless.
  EXPECT_EQ(text_peek(r), -1);
  EXPECT_TRUE(text_at_end(r));
  text_close(r);
  text_close(r);
}

TEST_F(DosfsText, UnreadableFileIsAccessDenied) {
  // Permission bits do not stop root, so the open would succeed and the test would prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  std::string path = file("secret");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  TextReader r;
  EXPECT_EQ(text_open(r, path), kAccessDenied);
}
