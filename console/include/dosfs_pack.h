// dosfs packs: .zip files of art read as they are, nothing unpacked to disk. A pack is
// read front to back as a stream, member after member by their local headers, so listing
// stops as soon as enough members are found and a member's bytes come in blocks: memory
// stays flat whatever the pack holds or a member expands to. The archive library stays
// inside dosfs_pack.cpp. Every failure is a DOS error number; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dosfs.h"

namespace dosfs {

constexpr size_t kPackBlockBytes = 64 * 1024;   // one read(2) of the pack file
constexpr uint64_t kAnyMemberIndex = UINT64_MAX;  // pack_open_member: the first of that path
constexpr size_t kNoMatchLimit = SIZE_MAX;        // pack_list: every member
constexpr uint64_t kNoByteLimit = UINT64_MAX;     // text_open_member: the whole member

// True when `path` ends in ".zip" (either case) and names a regular file (a symlink to
// one counts). A folder named "ART.ZIP" stays a folder.
bool is_pack_path(const std::string& path);

// Splits "DIR/PACK.ZIP/SUB/MEMBER.ANS" at the first component that is a pack (by
// is_pack_path): `pack` is the path up to it, `member` the rest ("SUB/MEMBER.ANS").
// False when no leading part is a pack or nothing follows it.
bool pack_split_path(const std::string& path, std::string& pack, std::string& member);

// One regular member of a pack, as the listing shows it.
struct PackMember {
  std::string path;       // the whole member name, as UTF-8 ("group/sub/piece.ans")
  std::string base_name;  // its last component: after the last '/' or '\'
  uint64_t index = 0;     // its place among all entries of the pack, from 0
  int64_t size = -1;      // the size of its data when the header tells it, else -1
};

// Called for each regular member in the pack's order; returns true when it kept the
// member (it matched the caller's mask), which counts toward the listing's limit.
using PackVisitor = std::function<bool(const PackMember&)>;

// Lists the regular members of `pack` (directories, links and other entries are passed
// over) without reading their data, until `visit` has kept `max_matches` of them or the
// pack ends. `matched` (optional): how many were kept. A missing pack (or folder on its
// way) is 3, a pack that is not a folder but cannot be opened 5 (or 4); a file that is
// not a readable zip, or damage met on the way, is 100 (after the members before it
// were visited).
DosError pack_list(const std::string& pack, size_t max_matches, const PackVisitor& visit,
                   size_t* matched = nullptr);

struct PackReadState;
// One member being read, between pack_open_member and pack_close.
struct PackReader {
  std::unique_ptr<PackReadState> state;
  PackReader();
  ~PackReader();
  PackReader(const PackReader&) = delete;
  PackReader& operator=(const PackReader&) = delete;
};

// Opens the member whose whole name is `member_path` (as the listing gives it, bytes
// compared exactly). With
// `index` from the listing, only the entry at that place is taken, so of two members of
// one name the one listed is read (and a pack changed since it was listed gives 2).
// Without it, the first regular member of that name. The pack's errors are pack_list's;
// no such regular member: 2; the name is a directory's or a link's: 5. When `r` is still
// open on the same pack, unchanged, and `index` lies ahead of its member, the pack is read
// on from there instead of from its start: members opened in the pack's order cost one pass.
DosError pack_open_member(PackReader& r, const std::string& pack,
                          const std::string& member_path, uint64_t index = kAnyMemberIndex);
// Reads up to `n` bytes of the member into `buf`; `got` says how many. `got` 0 with 0
// returned: the end of the member. Damaged data (a bad checksum, a cut pack, a broken
// compressed stream): every byte decoded before the fault is handed out first, then 100,
// which every later call returns too.
DosError pack_read(PackReader& r, void* buf, size_t n, size_t& got);
// Ends the read and frees the pack. Idempotent.
void pack_close(PackReader& r);

// Opens a member (as pack_open_member does, with its errors) for dosfs.h's text reads,
// which then take its bytes as they take a file's. `max_bytes`: the data ends after that
// many bytes, as a file would there; `*cut` (optional; it must outlive the reader) is set
// true when the member held more. Nothing past the bound is decompressed.
DosError text_open_member(TextReader& r, const std::string& pack, const std::string& member_path,
                          uint64_t index = kAnyMemberIndex, uint64_t max_bytes = kNoByteLimit,
                          bool* cut = nullptr);

// text_open on a path through a pack ("DIR/PACK.ZIP/MEMBER") opens the member as set here.
// By default the whole of the first member of that name. A tool that draws the members it
// listed (am-render) bounds `max_bytes`, so a member that expands without end cannot keep
// it reading, and gives each member's `index` from the listing: the entry at that place
// is read (its name must be the path's), and the pack is kept open between such opens, so
// members drawn in the pack's order cost one pass of it, not one each.
struct PackPathRead {
  uint64_t max_bytes = kNoByteLimit;
  uint64_t index = kAnyMemberIndex;
};
void set_pack_path_read(const PackPathRead& how);
DosError text_open_pack_path(TextReader& r, const std::string& pack, const std::string& member);
// True when the member text_open opened last by path held more than `max_bytes` (cleared
// by each such open, and by the call below).
bool pack_path_read_was_cut();
void clear_pack_path_read_cut();

// ---- Find by mask in a pack --------------------------------------------------------------

// One member as the browser lists it: its base name as an 8.3 name or its alias, and the
// entry it stands for.
struct PackFoundName {
  char name[kMaxName83 + 1] = {};
  std::string member_path;
  uint64_t index = 0;
};
using PackFoundVisitor = std::function<void(const PackFoundName&)>;

// The find_first/find_next of a folder over a pack, in one pass: each regular member
// whose listed name matches `mask`, in the pack's order, until `max_found` are found.
// A base name that is a valid 8.3 name is listed as it is unless an earlier member already
// holds that name (the same base name in another subfolder, or an alias given earlier);
// every other member is listed under an alias by the folder's rules, avoiding every name
// listed before it. Names are given to every member, matching or not, so a member has the
// same name whatever mask finds it. Errors are pack_list's; `named` (optional): how many
// regular members were passed before the end or the error, so that damage on the way (after
// `named` members) can be told from a pack that cannot be read at all (0).
DosError pack_find(const std::string& pack, const char* mask, size_t max_found,
                   const PackFoundVisitor& visit, uint64_t* named = nullptr);

// A member's name as stored (`stored`) as UTF-8, into `out`. A zip name carries no
// character set but the UTF-8 flag, and DOS tools wrote code page 437 without it. So a name
// that is well-formed UTF-8 is kept as it is (a flagged one, or one a tool wrote as UTF-8
// without the flag, as Info-ZIP's zip does), and any other is code page 437: each byte
// from 0x80 on becomes its character ("CAF\x82.ANS" is "CAF\xC3\xA9.ANS"); ASCII, and so
// any control byte, stays as it is.
void pack_name_to_utf8(const char* stored, std::string& out);

// A member's name made into a relative path to write under a folder of its own: '\' is
// a separator as '/' is; empty, "." and ".." components and a leading drive ("C:") are
// dropped, so the path can never climb out of the folder or be absolute; a control
// character (C0, DEL, or C1 such as U+009B) and a byte of no UTF-8 character become '_'. `cleaned`: the path differs from the member's name. An empty `path`: the
// name has nothing left to write (refused).
struct PackOutputPath {
  std::string path;
  bool cleaned = false;
};
PackOutputPath pack_member_output_path(const std::string& member);

}  // namespace dosfs
