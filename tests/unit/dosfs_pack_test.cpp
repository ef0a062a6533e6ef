#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dosfs_pack.h"
#include "dosfs_pack_wait.h"
#include "form_maker.h"
#include "member_output_path.h"  // am-render's names for members' pictures
#include "temp_dir.h"
#include "zip_maker.h"

using namespace dosfs;
using am_render::pack_member_output_path;
using am_render::PackOutputPath;
using zip_maker::Kind;
using zip_maker::RawMember;
using zip_maker::ZipMaker;

namespace {

struct Member {
  std::string name;
  std::string data;
  Kind kind = Kind::deflated;
};

// Bytes that deflate well but not to nothing, different for each seed.
std::string art_bytes(size_t n, unsigned seed) {
  std::string s;
  s.reserve(n);
  unsigned x = seed * 2654435761u + 1;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += "\x1b[1;3" + std::to_string((x >> 16) % 8) + "m" + static_cast<char>('A' + (x >> 20) % 26);
  }
  s.resize(n);
  return s;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Where a member's data begins in the pack: behind its local header, name and extra field.
size_t member_data_offset(const std::string& zip, const std::string& name) {
  for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos;
       at = zip.find("PK\x03\x04", at + 1)) {
    auto u16 = [&](size_t o) {
      return static_cast<size_t>(static_cast<unsigned char>(zip[at + o])) |
             static_cast<size_t>(static_cast<unsigned char>(zip[at + o + 1])) << 8;
    };
    const size_t name_len = u16(26), extra_len = u16(28);
    if (zip.compare(at + 30, name_len, name) == 0) return at + 30 + name_len + extra_len;
  }
  return std::string::npos;
}

// A fresh directory under /tmp for the packs of one test, removed afterwards.
class DosfsPack : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    root_ = temp_.path();
  }

  std::string make_pack(const std::string& name, const std::vector<Member>& members,
                        bool utf8_names = false) {
    std::string path = root_ + "/" + name;
    ZipMaker z(path, utf8_names);
    for (const Member& m : members) EXPECT_TRUE(z.add(m.name, m.data, m.kind)) << m.name;
    EXPECT_TRUE(z.close());
    return path;
  }

  // Every member the listing shows, none refused.
  DosError list_all(const std::string& pack, std::vector<PackMember>& out) {
    return pack_list(pack, kNoMatchLimit, [&](const PackMember& m) {
      out.push_back(m);
      return true;
    });
  }

  // The whole member read in blocks of `block` bytes; `error` the call's end.
  std::string read_member(const std::string& pack, const std::string& member, DosError& error,
                          size_t block = 1000, uint64_t index = kAnyMemberIndex) {
    PackReader r;
    error = pack_open_member(r, pack, member, index);
    std::string out;
    if (error != kOk) return out;
    std::vector<char> buf(block);
    for (;;) {
      size_t got = 0;
      error = pack_read(r, buf.data(), buf.size(), got);
      if (error != kOk) {
        EXPECT_EQ(got, 0u);
        size_t again = 0;
        EXPECT_EQ(pack_read(r, buf.data(), buf.size(), again), error) << "a fault stays";
        return out;
      }
      if (got == 0) return out;
      out.append(buf.data(), got);
    }
  }

  testing_support::TempDir temp_{"dosfs_pack"};
  std::string root_;
};

}  // namespace

TEST_F(DosfsPack, ListsRegularMembersInPackOrderWithBaseNames) {
  const std::string pack = make_pack(
      "art.zip", {{"TOP.ANS", "top"},
                  {"group/", "", Kind::directory},
                  {"group/sub/a very long piece name.ans", art_bytes(5000, 1)},
                  {"group/x.ans", "one"},
                  {"other/x.ans", "two", Kind::stored},
                  {"../evil.ans", "evil"},
                  {"dos\\PIECE.ANS", "dos"},
                  {"cp437/\x82t\xe9.ans", "bytes"},
                  {"empty.ans", ""}});
  std::vector<PackMember> got;
  ASSERT_EQ(list_all(pack, got), kOk);
  struct Want {
    const char* path;
    const char* base;
    uint64_t index;
  };
  const Want want[] = {{"TOP.ANS", "TOP.ANS", 0},
                       {"group/sub/a very long piece name.ans", "a very long piece name.ans", 2},
                       {"group/x.ans", "x.ans", 3},
                       {"other/x.ans", "x.ans", 4},
                       {"../evil.ans", "evil.ans", 5},
                       // libarchive reads a DOS separator as '/'
                       {"dos/PIECE.ANS", "PIECE.ANS", 6},
                       // no UTF-8 flag and not UTF-8: code page 437 ("\x82t\xe9" is "étΘ")
                       {"cp437/\xc3\xa9t\xce\x98.ans", "\xc3\xa9t\xce\x98.ans", 7},
                       {"empty.ans", "empty.ans", 8}};
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(want[i].path);
    EXPECT_EQ(got[i].path, want[i].path);
    EXPECT_EQ(got[i].base_name, want[i].base);
    EXPECT_EQ(got[i].index, want[i].index);
  }
}

// Names flagged as UTF-8 come through as their bytes, whatever the locale.
TEST_F(DosfsPack, Utf8NamesKeepTheirBytes) {
  const std::string name = "caf\xc3\xa9/pi\xc3\xa8" "ce.ans";
  const std::string pack = make_pack("utf8.zip", {{name, "utf8"}}, true);
  std::vector<PackMember> got;
  ASSERT_EQ(list_all(pack, got), kOk);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, name);
  EXPECT_EQ(got[0].base_name, "pi\xc3\xa8" "ce.ans");
  DosError e;
  EXPECT_EQ(read_member(pack, name, e), "utf8");
  EXPECT_EQ(e, kOk);
}

// Member names as DOS tools and later ones stored them: without the UTF-8 flag a name is
// code page 437 unless it is UTF-8 already; either way it is listed, written out (controls
// cleaned), listed by the browser's mask under its alias, and opened by the name listed.
TEST_F(DosfsPack, NamesAsTheirToolsWroteThem) {
  struct Case {
    const char* stored;
    bool flagged;
    const char* listed;
    const char* written;  // pack_member_output_path of the name listed
    const char* found;    // the name pack_find gives it
  };
  const Case cases[] = {
      {"CAF\x82.ANS", false, "CAF\xc3\xa9.ANS", "CAF\xc3\xa9.ANS", "CAF~1.ANS"},
      {"A\x9b" "B.ANS", false, "A\xc2\xa2" "B.ANS", "A\xc2\xa2" "B.ANS", "AB~1.ANS"},
      {"\xc9\xcd\xbb.ANS", false, "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97.ANS",
       "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97.ANS", "_~1.ANS"},
      {"caf\xc3\xa9.ans", false, "caf\xc3\xa9.ans", "caf\xc3\xa9.ans", "CAF~2.ANS"},
      {"caf\xc3\xa9.ans", true, "caf\xc3\xa9.ans", "caf\xc3\xa9.ans", "CAF~1.ANS"},
      {"csi\xc2\x9b" "2J.ans", true, "csi\xc2\x9b" "2J.ans", "csi_2J.ans", "CSI2J~1.ANS"},
      {"PLAIN.ANS", true, "PLAIN.ANS", "PLAIN.ANS", "PLAIN.ANS"},
  };
  for (bool flagged : {false, true}) {
    std::vector<Member> members;
    std::vector<const Case*> in_pack;
    for (const Case& c : cases)
      if (c.flagged == flagged) members.push_back({c.stored, c.stored}), in_pack.push_back(&c);
    const std::string pack = make_pack(flagged ? "flagged.zip" : "dos.zip", members, flagged);
    std::vector<PackFoundName> found;
    ASSERT_EQ(pack_find(pack, "*.*", kNoMatchLimit,
                        [&](const PackFoundName& f) { found.push_back(f); }),
              kOk);
    ASSERT_EQ(found.size(), in_pack.size());
    for (size_t i = 0; i < in_pack.size(); ++i) {
      const Case& c = *in_pack[i];
      SCOPED_TRACE(host_text_escaped(c.stored) + (flagged ? " flagged" : ""));
      EXPECT_EQ(found[i].member_path, c.listed);
      PackOutputPath out = pack_member_output_path(found[i].member_path);
      EXPECT_EQ(out.path, c.written);
      EXPECT_EQ(out.cleaned, std::string(c.written) != c.listed);
      EXPECT_STREQ(found[i].name, c.found);
      DosError e;
      EXPECT_EQ(read_member(pack, found[i].member_path, e, 1000, found[i].index), c.stored);
      EXPECT_EQ(e, kOk);
    }
  }
}

TEST_F(DosfsPack, ListingStopsAtTheLimitWithoutReadingFurther) {
  std::vector<Member> members;
  for (int i = 0; i < 60; ++i)
    members.push_back({"m" + std::to_string(i) + (i % 5 == 0 ? ".ans" : ".txt"), art_bytes(300, i)});
  const std::string pack = make_pack("many.zip", members);
  // Cut the pack inside member 20: a listing that stops at its limit before there never
  // meets the damage; one without a limit does.
  std::string bytes = read_file(pack);
  const size_t cut = member_data_offset(bytes, "m20.ans");
  ASSERT_NE(cut, std::string::npos);
  write_file(pack, bytes.substr(0, cut + 10));

  for (size_t limit : {size_t{1}, size_t{3}}) {
    SCOPED_TRACE(limit);
    std::vector<std::string> seen;
    size_t matched = 99;
    EXPECT_EQ(pack_list(pack, limit,
                        [&](const PackMember& m) {
                          seen.push_back(m.path);
                          return m.path.size() > 4 && m.path.substr(m.path.size() - 4) == ".ans";
                        },
                        &matched),
              kOk);
    EXPECT_EQ(matched, limit);
    ASSERT_EQ(seen.size(), 5 * (limit - 1) + 1) << "visits end at the last match";
    EXPECT_EQ(seen.back(), "m" + std::to_string(5 * (limit - 1)) + ".ans");
  }
  std::vector<PackMember> all;
  EXPECT_EQ(list_all(pack, all), kDiskReadError);
  EXPECT_EQ(all.size(), 21u) << "the members before the damage were listed";
}

// A raw pack's member holding `data`, its records as they should be.
RawMember raw(const std::string& name, const std::string& data, uint16_t method = 8) {
  RawMember m;
  m.name = name;
  m.data = data;
  m.method = method;
  return m;
}

// Packs that zip tools and a reader of local headers read differently, and packs damaged:
// each is listed as its central directory says (as zip tools list it), and each member
// read gives what its entry states, or 100 with the reason.
TEST_F(DosfsPack, ListsAndReadsPacksAsTheirCentralDirectorySays) {
  const std::string piece = art_bytes(3000, 9);
  const std::string made = read_file(make_pack("made.zip", {{"ONE.ANS", "one"}, {"TWO.ANS", piece}}));
  RawMember renamed = raw("A.ANS", "a"), local_only = raw("A.ANS", "a"), link = raw("LINK.ANS", "REAL.ANS", 0),
            secret = raw("SECRET.ANS", "x", 0), method = raw("A.ANS", "a", 0), imploded = raw("IMPL.ANS", "x", 6),
            oversized = raw("A.ANS", "twelve bytes"), unicode = raw("caf\x82.ANS", "u"),
            stale = raw("OLD\x82.ANS", "s");
  renamed.central_name = "C.ANS";
  local_only.in_central = false;
  link.unix_mode = zip_maker::kUnixLink;
  secret.flags = 1;
  method.central_method = 8;
  oversized.stated_size = 5;
  unicode.central_extra = zip_maker::unicode_path_field(unicode.name, "caf\xc3\xa9.ANS");
  stale.central_extra = zip_maker::unicode_path_field("another name", "NEW.ANS");
  const std::string shared_last = zip_maker::local_header("OVER29.ANS", 0, 0, zip_maker::crc_of(piece),
                                                          piece.size(), piece.size()) + piece;
  std::vector<std::string> over;
  for (int i = 0; i < 30; ++i) over.push_back("OVER" + std::to_string(i) + ".ANS");
  const size_t cut_at = member_data_offset(made, "TWO.ANS") + 100;
  ASSERT_LT(cut_at, made.size());

  struct Read {
    std::string member;
    DosError error;
    PackFaultKind fault;
    std::string data;  // with error 0
  };
  struct Case {
    const char* what;
    std::string bytes;
    DosError list_error;
    PackForm form;
    std::vector<std::string> names;
    std::vector<Read> reads;
  };
  const PackFaultKind none = PackFaultKind::none;
  const PackForm central = PackForm::central;
  const Case cases[] = {
      {"a central entry under another name than its local header", zip_maker::raw_zip({renamed}), kOk,
       central, {"C.ANS"}, {{"C.ANS", kDiskReadError, PackFaultKind::mismatch, ""}, {"A.ANS", kFileNotFound, none, ""}}},
      {"a central directory in another order than the local headers",
       zip_maker::raw_zip({raw("A.ANS", "a"), raw("B.ANS", "b"), raw("C.ANS", "c")}, {2, 0, 1}), kOk, central,
       {"C.ANS", "A.ANS", "B.ANS"}, {{"B.ANS", kOk, none, "b"}}},
      {"a member with a local header only", zip_maker::raw_zip({local_only, raw("B.ANS", "b")}), kOk, central,
       {"B.ANS"}, {{"A.ANS", kFileNotFound, none, ""}, {"B.ANS", kOk, none, "b"}}},
      {"two zips joined", zip_maker::raw_zip({raw("FIRST.ANS", "f")}) + made, kOk, central,
       {"ONE.ANS", "TWO.ANS"}, {{"TWO.ANS", kOk, none, piece}, {"FIRST.ANS", kFileNotFound, none, ""}}},
      {"members sharing one stream", zip_maker::overlapping_zip(30, piece), kOk, central, over,
       {{"OVER29.ANS", kOk, none, piece}, {"OVER28.ANS", kOk, none, shared_last}}},
      {"a program in front (self-extracting)", "MZ" + std::string(5000, '\x90') + made, kOk, central,
       {"ONE.ANS", "TWO.ANS"}, {{"ONE.ANS", kOk, none, "one"}, {"TWO.ANS", kOk, none, piece}}},
      {"links passed over", zip_maker::raw_zip({raw("REAL.ANS", "r"), link}), kOk, central, {"REAL.ANS"},
       {{"LINK.ANS", kAccessDenied, none, ""}}},
      {"cut short: no central directory", made.substr(0, cut_at), kDiskReadError, PackForm::local_headers,
       {"ONE.ANS", "TWO.ANS"}, {{"ONE.ANS", kOk, none, "one"}, {"TWO.ANS", kDiskReadError, PackFaultKind::cut, ""}}},
      {"an encrypted member", zip_maker::raw_zip({secret}), kOk, central, {"SECRET.ANS"},
       {{"SECRET.ANS", kDiskReadError, PackFaultKind::encrypted, ""}}},
      {"a local header of another method", zip_maker::raw_zip({method}), kOk, central, {"A.ANS"},
       {{"A.ANS", kDiskReadError, PackFaultKind::mismatch, ""}}},
      {"a method not supported", zip_maker::raw_zip({imploded}), kOk, central, {"IMPL.ANS"},
       {{"IMPL.ANS", kDiskReadError, PackFaultKind::method, ""}}},
      {"more data than the stated size", zip_maker::raw_zip({oversized}), kOk, central, {"A.ANS"},
       {{"A.ANS", kDiskReadError, PackFaultKind::size, ""}}},
      {"unicode path fields, one for another name", zip_maker::raw_zip({unicode, stale}), kOk, central,
       // the stale field is passed over: the stored name is code page 437, as DOS wrote it
       {"caf\xc3\xa9.ANS", "OLD\xc3\xa9.ANS"}, {{"caf\xc3\xa9.ANS", kOk, none, "u"}, {"OLD\xc3\xa9.ANS", kOk, none, "s"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pack = root_ + "/case.zip";
    write_file(pack, c.bytes);
    std::vector<std::string> names;
    PackForm form = PackForm::central;
    EXPECT_EQ(pack_list(pack, kNoMatchLimit,
                        [&](const PackMember& m) {
                          names.push_back(m.path);
                          return true;
                        },
                        nullptr, &form),
              c.list_error);
    EXPECT_EQ(form, c.form);
    EXPECT_EQ(names, c.names);
    for (const Read& r : c.reads) {
      SCOPED_TRACE(r.member);
      DosError e;
      const std::string data = read_member(pack, r.member, e);
      EXPECT_EQ(e, r.error);
      EXPECT_EQ(pack_last_fault().kind, r.fault);
      if (r.error == kOk) {
        EXPECT_EQ(data, r.data);
      }
    }
  }
  EXPECT_EQ(pack_fault_text(PackFault{PackFaultKind::method, 6}), "compression method 6 is not supported");
}

TEST_F(DosfsPack, ReadsMembersAsStreamsEqualToTheBytesWritten) {
  const std::string big = art_bytes(700 * 1024, 7);  // several of libarchive's blocks
  const std::string pack = make_pack("read.zip", {{"a/first.ans", "first"},
                                                  {"b/big.ans", big},
                                                  {"b/stored.ans", art_bytes(90000, 8), Kind::stored},
                                                  {"dup.ans", "older"},
                                                  {"dup.ans", "newer"},
                                                  {"b/empty.ans", ""}});
  DosError e = kOk;
  for (size_t block : {size_t{1}, size_t{4096}, size_t{1} << 20}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(read_member(pack, "b/big.ans", e, block), big);
    EXPECT_EQ(e, kOk);
    EXPECT_EQ(read_member(pack, "b/stored.ans", e, block), art_bytes(90000, 8));
    EXPECT_EQ(e, kOk);
  }
  EXPECT_EQ(read_member(pack, "a/first.ans", e), "first");
  EXPECT_EQ(read_member(pack, "b/empty.ans", e), "");
  EXPECT_EQ(e, kOk);
  // Of two members of one name, the index from the listing picks the one listed.
  EXPECT_EQ(read_member(pack, "dup.ans", e), "older");
  EXPECT_EQ(read_member(pack, "dup.ans", e, 1000, 4), "newer");
  EXPECT_EQ(e, kOk);
  read_member(pack, "dup.ans", e, 1000, 2);
  EXPECT_EQ(e, kFileNotFound) << "the entry at that index has another name";
}

TEST_F(DosfsPack, ErrorNumbers) {
  const std::string pack =
      make_pack("errs.zip", {{"dir/", "", Kind::directory}, {"dir/a.ans", "a"}});
  const std::string empty_pack = make_pack("empty.zip", {});
  write_file(root_ + "/text.zip", "This is not a zip file at all, only some text.\r\n");
  write_file(root_ + "/zero.zip", "");
  ASSERT_EQ(mkdir((root_ + "/folder.zip").c_str(), 0755), 0);
  struct Case {
    std::string pack, member;
    DosError list, open;
  };
  const Case cases[] = {
      {pack, "dir/a.ans", kOk, kOk},
      {pack, "dir/missing.ans", kOk, kFileNotFound},
      {pack, "DIR/A.ANS", kOk, kFileNotFound},  // member names are exact
      {pack, "dir/", kOk, kAccessDenied},       // a directory member
      {empty_pack, "a.ans", kOk, kFileNotFound},
      {root_ + "/missing.zip", "a.ans", kPathNotFound, kPathNotFound},
      {root_ + "/nofolder/p.zip", "a.ans", kPathNotFound, kPathNotFound},
      {root_ + "/text.zip", "a.ans", kDiskReadError, kDiskReadError},
      {root_ + "/zero.zip", "a.ans", kDiskReadError, kDiskReadError},
      {root_ + "/folder.zip", "a.ans", kAccessDenied, kAccessDenied},
      {"", "a.ans", kPathNotFound, kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pack + " : " + c.member);
    std::vector<PackMember> got;
    EXPECT_EQ(list_all(c.pack, got), c.list);
    if (c.pack == empty_pack) {
      EXPECT_TRUE(got.empty());
    }
    PackReader r;
    EXPECT_EQ(pack_open_member(r, c.pack, c.member), c.open);
  }
  PackReader closed;
  size_t got = 1;
  char buf[8];
  EXPECT_EQ(pack_read(closed, buf, sizeof buf, got), kInvalidHandle);
  EXPECT_EQ(got, 0u);
}

// A member damaged part way: what was decoded before the fault is handed out, then 100.
namespace {

// The wait hook of the tests: counts its calls and notes the thread it was called on.
int hook_calls = 0;
std::thread::id hook_thread;
void count_hook() {
  ++hook_calls;
  hook_thread = std::this_thread::get_id();
}

}  // namespace

// A slow step runs on a thread of its own while the hook is served on the caller's, about
// every millisecond, and its result comes back; without a hook it runs on the caller's.
TEST(DosfsPackWait, SlowStepRunsBesideTheServedHook) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id step_thread;
  const std::function<int()> slow = [&] {
    step_thread = std::this_thread::get_id();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return 7;
  };
  hook_calls = 0;
  set_pack_wait_hook(count_hook);
  EXPECT_EQ(pack_run_served(slow), 7);
  set_pack_wait_hook(nullptr);
  EXPECT_NE(step_thread, caller);
  EXPECT_EQ(hook_thread, caller);
  EXPECT_GE(hook_calls, 10) << "the hook is served while the step runs";
  hook_calls = 0;
  EXPECT_EQ(pack_run_served(slow), 7);
  EXPECT_EQ(step_thread, caller);
  EXPECT_EQ(hook_calls, 0);
}

// With the hook set, members read exactly as without it: the whole data, and a damaged
// one its bytes before the fault, then 100.
TEST_F(DosfsPack, ReadsTheSameWhileTheWaitHookIsServed) {
  const std::string big = art_bytes(700 * 1024, 5);
  const std::string pack = make_pack(
      "served.zip", {{"big.ans", big}, {"stored.ans", art_bytes(90000, 6), Kind::stored}});
  std::string bytes = read_file(pack);
  const size_t at = member_data_offset(bytes, "big.ans");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 5000] = static_cast<char>(bytes[at + 5000] ^ 0x55);
  const std::string damaged = root_ + "/damaged.zip";
  write_file(damaged, bytes);
  set_pack_wait_hook(count_hook);
  DosError e = kOk;
  EXPECT_EQ(read_member(pack, "big.ans", e, 4096), big);
  EXPECT_EQ(e, kOk);
  EXPECT_EQ(read_member(pack, "stored.ans", e), art_bytes(90000, 6));
  EXPECT_EQ(e, kOk);
  read_member(damaged, "big.ans", e);
  EXPECT_EQ(e, kDiskReadError);
  set_pack_wait_hook(nullptr);
}

TEST_F(DosfsPack, DamagedMemberDataGivesItsBytesThen100) {
  const std::string deflated = art_bytes(40000, 3), stored = art_bytes(40000, 4);
  const std::string clean = make_pack("clean.zip", {{"first.ans", "first"},
                                                    {"deflated.ans", deflated},
                                                    {"stored.ans", stored, Kind::stored}});
  const std::string bytes = read_file(clean);
  const size_t deflated_at = member_data_offset(bytes, "deflated.ans");
  const size_t stored_at = member_data_offset(bytes, "stored.ans");
  ASSERT_NE(deflated_at, std::string::npos);
  ASSERT_NE(stored_at, std::string::npos);
  auto flipped = [&](size_t at) {
    std::string b = bytes;
    b[at] = static_cast<char>(b[at] ^ 0x55);
    return b;
  };
  struct Case {
    const char* what;
    std::string pack_bytes;
    const char* member;
    const std::string& original;
    size_t min_good;  // bytes of the original that must come before the fault
  };
  const Case cases[] = {
      {"a byte of deflated data flipped", flipped(deflated_at + 200), "deflated.ans", deflated, 0},
      {"a byte of stored data flipped", flipped(stored_at + 30000), "stored.ans", stored, 30000},
      {"the pack cut in stored data", bytes.substr(0, stored_at + 20000), "stored.ans", stored,
       10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pack = root_ + "/damaged.zip";
    write_file(pack, c.pack_bytes);
    DosError e;
    const std::string got = read_member(pack, c.member, e);
    EXPECT_EQ(e, kDiskReadError);
    EXPECT_GE(got.size(), c.min_good);
    size_t good = 0;
    while (good < got.size() && good < c.original.size() && got[good] == c.original[good]) ++good;
    EXPECT_GE(good, c.min_good);
    EXPECT_EQ(read_member(pack, "first.ans", e), "first") << "the members before still read";
    EXPECT_EQ(e, kOk);
  }
}

TEST_F(DosfsPack, PackPathsAndSplitting) {
  const std::string pack = make_pack("Art.Zip", {{"a.ans", "a"}});
  write_file(root_ + "/notes.txt", "x");
  ASSERT_EQ(mkdir((root_ + "/folder.zip").c_str(), 0755), 0);
  ASSERT_EQ(symlink(pack.c_str(), (root_ + "/link.zip").c_str()), 0);
  EXPECT_TRUE(is_pack_path(pack));
  EXPECT_TRUE(is_pack_path(root_ + "/link.zip"));
  EXPECT_FALSE(is_pack_path(root_ + "/folder.zip"));
  EXPECT_FALSE(is_pack_path(root_ + "/missing.zip"));
  EXPECT_FALSE(is_pack_path(root_ + "/notes.txt"));

  struct Split {
    std::string path;
    bool ok;
    std::string pack, member;
  };
  const Split cases[] = {
      {pack + "/sub/b.ans", true, pack, "sub/b.ans"},
      {pack + "//a.ans", true, pack, "a.ans"},
      {pack, false, "", ""},
      {pack + "/", false, "", ""},
      {root_ + "/folder.zip/a.ans", false, "", ""},
      {root_ + "/notes.txt/a.ans", false, "", ""},
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(c.path);
    std::string p, m;
    ASSERT_EQ(pack_split_path(c.path, p, m), c.ok);
    if (!c.ok) {
      continue;
    }
    EXPECT_EQ(p, c.pack);
    EXPECT_EQ(m, c.member);
  }
}

TEST(DosfsPackNames, MemberOutputPaths) {
  struct Case {
    std::string member, path;
    bool cleaned;
  };
  const Case cases[] = {
      {"PIECE.ANS", "PIECE.ANS", false},
      {"group/sub/long piece name.ans", "group/sub/long piece name.ans", false},
      {"caf\xc3\xa9.ans", "caf\xc3\xa9.ans", false},  // printable UTF-8 stays as it is
      {"\x82t\xe9.ans", "_t_.ans", true},            // bytes of no UTF-8 character
      {"csi\xc2\x9b" "2J.ans", "csi_2J.ans", true},   // a C1 control: one '_' for its two bytes
      {"\xc2\xc2\x85x", "__x", true},
      {"...ans", "...ans", false},
      {"../evil.ans", "evil.ans", true},
      {"a/../../b/evil.ans", "a/b/evil.ans", true},
      {"/etc/passwd", "etc/passwd", true},
      {"//x//y/", "x/y", true},
      {"./a/./b", "a/b", true},
      {"./ART/PIECE.ANS", "ART/PIECE.ANS", false},  // as tar writes names: nothing to say
      {"././x.ans", "x.ans", false},
      {"./../x.ans", "x.ans", true},
      {"C:\\ART\\PIECE.ANS", "ART/PIECE.ANS", true},
      {"c:evil.ans", "evil.ans", true},
      {"..\\..\\evil.ans", "evil.ans", true},
      {"dir\\sub\\a.ans", "dir/sub/a.ans", true},
      {"sub/C:x.ans", "sub/C:x.ans", false},  // only a leading drive means one
      {"C:D:x.ans", "x.ans", true},
      {"C:/./D:x.ans", "x.ans", true},  // what is kept never begins with a drive
      {"bell\x07" "a\x1b[2J.ans", "bell_a_[2J.ans", true},
      {std::string("nul\0x.ans", 9), "nul_x.ans", true},
      {"del\x7f.ans", "del_.ans", true},
      {"..", "", true},
      {"../", "", true},
      {"C:", "", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    PackOutputPath out = pack_member_output_path(c.member);
    EXPECT_EQ(out.path, c.path);
    EXPECT_EQ(out.cleaned, c.cleaned);
  }
}

// One reader kept from member to member: in the pack's order it reads on, out of order or
// on a changed pack it starts again; every member comes out whole and right either way.
TEST_F(DosfsPack, OneReaderOpenedByIndexReadsOnFromMemberToMember) {
  std::vector<Member> members;
  for (unsigned i = 0; i < 6; ++i) members.push_back({"m" + std::to_string(i) + ".ans", art_bytes(70000, i)});
  const std::string pack = make_pack("on.zip", members);
  PackReader r;
  auto read_some = [&](size_t n) {
    std::string out(n, '\0');
    size_t got = 0, total = 0;
    while (total < n && pack_read(r, &out[total], n - total, got) == kOk && got > 0) total += got;
    out.resize(total);
    return out;
  };
  // Forward, skipping one, reading part of one, opening one twice before reading it.
  for (uint64_t i : {0, 2, 3, 3, 5}) {
    SCOPED_TRACE(i);
    ASSERT_EQ(pack_open_member(r, pack, members[i].name, i), kOk);
    EXPECT_EQ(read_some(i == 2 ? 100 : 1 << 20), i == 2 ? members[i].data.substr(0, 100) : members[i].data);
  }
  // Backward: the pack is read from its start again.
  ASSERT_EQ(pack_open_member(r, pack, members[1].name, 1), kOk);
  EXPECT_EQ(read_some(1 << 20), members[1].data);
  // Opened before its data was read, under another name: not that member.
  ASSERT_EQ(pack_open_member(r, pack, members[4].name, 4), kOk);
  EXPECT_EQ(pack_open_member(r, pack, "other.ans", 4), kFileNotFound);
  // The pack replaced by another of the same name: read from the new one's start.
  ASSERT_EQ(pack_open_member(r, pack, members[2].name, 2), kOk);
  members[3].data = "replaced";
  make_pack("on.zip", members);
  ASSERT_EQ(pack_open_member(r, pack, members[3].name, 3), kOk);
  EXPECT_EQ(read_some(1 << 20), "replaced");
}

// text_open on a path through a pack reads the member as a file, whole; through a
// MemberRead, the member at its index is read to the bound set for it.
TEST_F(DosfsPack, TextOpenReadsAMemberByPathToItsBound) {
  const std::string pack = make_pack("text.zip", {{"sub/a.ans", "line one\r\nline two\r\n"},
                                                  {"sub/a.ans", "the second of that name"}});
  auto read_all = [](TextReader& t) {
    std::string out;
    for (int c; (c = text_get(t)) >= 0;) out += static_cast<char>(c);
    EXPECT_EQ(text_error(t), kOk);
    return out;
  };
  TextReader t;
  ASSERT_EQ(text_open(t, pack + "/sub/a.ans"), kOk);
  EXPECT_EQ(read_all(t), "line one\r\nline two\r\n");
  EXPECT_EQ(text_open(t, pack + "/sub/b.ans"), kFileNotFound);
  MemberRead bounded;
  bounded.max_bytes = 5;
  ASSERT_EQ(text_open_member(t, pack, "sub/a.ans", 1, &bounded), kOk);
  EXPECT_EQ(read_all(t), "the s");
  EXPECT_TRUE(bounded.cut);
  bounded.max_bytes = 23;
  ASSERT_EQ(text_open_member(t, pack, "sub/a.ans", 1, &bounded), kOk);
  EXPECT_EQ(read_all(t), "the second of that name");
  EXPECT_FALSE(bounded.cut) << "a member that ends at the bound is whole";
}

// A drawing ends at the end-of-file mark; the rest of the member is read afterwards, so a
// checksum that fails after the mark is met all the same.
TEST_F(DosfsPack, TheRestOfAMemberIsReadAfterItsEndOfFileMark) {
  std::string bytes = zip_maker::raw_zip({raw("BAD.ANS", "art\x1aSAUCE00", 0), raw("GOOD.ANS", "ok\x1atail", 0)});
  bytes[bytes.find("SAUCE00") + 1] = 'a';  // after the mark, so the drawing never sees it
  const std::string pack = root_ + "/eof.zip";
  write_file(pack, bytes);
  struct Case {
    const char* member;
    bool again;  // the rest asked for a second time: it was read already
    DosError rest;
    PackFaultKind fault;
  };
  const Case cases[] = {{"BAD.ANS", false, kDiskReadError, PackFaultKind::checksum},
                        {"GOOD.ANS", false, kOk, PackFaultKind::none},
                        {"BAD.ANS", true, kOk, PackFaultKind::checksum}};
  MemberRead read;  // kept from member to member, as a tool that draws them keeps it
  EXPECT_EQ(member_read_rest(read), kOk) << "nothing was opened through it";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    {
      TextReader t;
      ASSERT_EQ(text_open_member(t, pack, c.member, kAnyMemberIndex, &read), kOk);
      while (text_get(t) >= 0) {
      }
      EXPECT_EQ(text_error(t), kOk) << "the drawing ends at the mark without a fault";
    }
    if (c.again) member_read_rest(read);
    EXPECT_EQ(member_read_rest(read), c.rest);
    if (!c.again) {
      EXPECT_EQ(pack_last_fault().kind, c.fault);
    }
  }
}

TEST_F(DosfsPack, OtherFormsListRegularMembersInTheirOrderAndReadThem) {
  const std::string big = art_bytes(200000, 3);
  const std::vector<form_maker::Entry> entries = {
      {"ART/", AE_IFDIR, "", "", ""},
      {"ART/TOP.ANS", AE_IFREG, "top", "", ""},
      {"ART/LINK.ANS", AE_IFLNK, "", "TOP.ANS", ""},
      {"ART/HARD.ANS", AE_IFREG, "", "", "ART/TOP.ANS"},
      {"ART/DEV.ANS", AE_IFCHR, "", "", ""},
      {"dos\\sub\\LOW.ANS", AE_IFREG, "low", "", ""},
      {"BIG.ANS", AE_IFREG, big, "", ""},
  };
  struct Form {
    const char* name;
    int format, filter;
    PackForm form;
  };
  const Form forms[] = {
      {"a.tar", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_NONE, PackForm::archive},
      {"a.tar.gz", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP, PackForm::archive},
      {"a.tar.zst", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_ZSTD, PackForm::archive},
      {"named.zip", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_XZ, PackForm::archive},  // content wins
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    const std::string pack = root_ + "/" + f.name;
    ASSERT_TRUE(form_maker::write_pack(pack, f.format, f.filter, entries));
    std::vector<PackMember> listed;
    PackForm form = PackForm::central;
    EXPECT_EQ(pack_list(pack, kNoMatchLimit, [&](const PackMember& m) {
      listed.push_back(m);
      return true;
    }, nullptr, &form), kOk);
    EXPECT_EQ(form, f.form);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].path, "ART/TOP.ANS");
    EXPECT_EQ(listed[1].path, "dos/sub/LOW.ANS");  // '\' read as '/', as a zip's directory is
    EXPECT_EQ(listed[1].base_name, "LOW.ANS");
    EXPECT_EQ(listed[2].path, "BIG.ANS");
    DosError e = kOk;
    for (const char* passed : {"ART/LINK.ANS", "ART/HARD.ANS", "ART/DEV.ANS", "ART/"}) {
      read_member(pack, passed, e);
      EXPECT_EQ(e, kAccessDenied) << passed;
    }
    // Read on in the pack's order through one reader, as am-render draws a pack.
    PackReader r;
    std::string got;
    for (const PackMember& m : listed) {
      ASSERT_EQ(pack_open_member(r, pack, m.path, m.index), kOk) << m.path;
      char buf[4096];
      size_t n = 0;
      got.clear();
      while (pack_read(r, buf, sizeof buf, n) == kOk && n > 0) got.append(buf, n);
      EXPECT_EQ(got.size(), static_cast<size_t>(m.size)) << m.path;
    }
    EXPECT_EQ(got, big);
    EXPECT_EQ(read_member(pack, "dos/sub/LOW.ANS", e), "low");
  }
}

TEST_F(DosfsPack, ArjIsRefusedWithItsReason) {
  const std::string pack = root_ + "/OLD.ANS";
  write_file(pack, std::string("\x60\xea\x22\x00\x0b\x01\x02\x00", 8));
  size_t matched = 7;
  EXPECT_EQ(pack_list(pack, kNoMatchLimit, [](const PackMember&) { return true; }, &matched),
            kDiskReadError);
  EXPECT_EQ(matched, 0u);
  EXPECT_EQ(pack_last_fault().kind, PackFaultKind::arj);
  EXPECT_EQ(pack_fault_text(pack_last_fault()), "ARJ packs cannot be read: unpack it first");
  DosError e = kOk;
  read_member(pack, "X.ANS", e);
  EXPECT_EQ(e, kDiskReadError);
  EXPECT_EQ(pack_last_fault().kind, PackFaultKind::arj);
}
