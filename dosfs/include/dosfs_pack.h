// dosfs packs: archives of art read as they are, nothing unpacked to disk. A .zip is
// listed as every zip tool lists it, from the central directory at its end: the names,
// order and types it gives, and where each member's data stands (so a pack behind a
// self-extracting program, or the last of two joined zips, reads as it should). Only a zip
// without one (cut short, most often a broken download) is read from its front by the
// local headers, as far as they go. The other forms (7z, RAR, LHA, tar under gzip, bzip2,
// xz or zstd, cab, ISO 9660) are read in their own order by libarchive; ARJ is known and
// refused with the reason. A pack is told by its first bytes as well as by its name. The
// directory is read entry by entry and a member's bytes come in blocks: memory stays flat
// whatever the pack holds or a member expands to. libarchive stays inside dosfs_pack.cpp
// and dosfs_pack_archive.cpp. Every failure is a DOS error number; nothing throws.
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
constexpr uint64_t kNoByteLimit = UINT64_MAX;     // MemberRead: the whole member

// The forms of pack. zip is read by its central directory; arj is known but not read;
// the others go through libarchive (tar also under gzip, bzip2, xz or zstd).
enum class PackKind { none, zip, seven_zip, rar, lha, tar, cab, iso9660, arj };

// The form of the regular file `path` (a symlink to one counts): by a signature in its
// first bytes where it has one (a tar header's checksum must hold, and a compressed stream
// must hold a tar), else by its name's ending (".zip", ".7z", ".rar", ".lzh", ".lha",
// ".arj", ".tar", ".tar.gz", ".tgz", ".tar.bz2", ".tbz2", ".tbz", ".tar.xz", ".txz",
// ".tar.zst", ".tzst", ".cab", ".iso", in any case). none for anything else: art, a
// folder named "ART.ZIP", a missing file.
PackKind pack_kind(const std::string& path);
// pack_kind(path) is not none.
bool is_pack_path(const std::string& path);
// `base` without the ending that names a pack form ("ACID-97.tar.gz" gives "ACID-97");
// `base` itself when it has none.
std::string pack_name_stem(const std::string& base);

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

// How a pack was listed: a zip by its central directory, or (a zip without one: cut
// short) by the local headers from its front; any other form by libarchive in its order.
enum class PackForm { central, local_headers, archive };

// Lists the regular members of `pack` (directories, links and other entries are passed
// over) without reading their data, until `visit` has kept `max_matches` of them or the
// pack ends. `matched` (optional): how many were kept; `form` (optional): how it was read.
// A missing pack (or folder on its way) is 3, a pack that is not a folder but cannot be
// opened 5 (or 4); a file that is not a readable pack of its form, an ARJ pack (with its
// fault), or damage met on the way, is 100 (after the members before it were visited).
// Of a pack in another form than zip, the data of members passed over is decoded to be
// passed (in a compressed tar it stands in one stream), never kept.
DosError pack_list(const std::string& pack, size_t max_matches, const PackVisitor& visit,
                   size_t* matched = nullptr, PackForm* form = nullptr);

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
// no such regular member: 2; the name is a directory's or a link's: 5. A member that
// cannot be decoded at all is 100 with its reason in pack_last_fault(): encrypted, a
// compression method not supported, or a local header that is not what the central
// directory says of it (never read from the other record instead). When `r` is still
// open on the same pack, unchanged, and `index` lies ahead of its member, the pack is read
// on from there instead of from its start: members opened in the pack's order cost one pass.
DosError pack_open_member(PackReader& r, const std::string& pack,
                          const std::string& member_path, uint64_t index = kAnyMemberIndex);
// Reads up to `n` bytes of the member into `buf`; `got` says how many. `got` 0 with 0
// returned: the end of the member, which then held exactly the size the pack states.
// Damaged data (a bad checksum, a cut pack, a broken compressed stream, more or fewer
// bytes than stated): every byte decoded before the fault (and within the stated size) is
// handed out first, then 100, which every later call returns too.
DosError pack_read(PackReader& r, void* buf, size_t n, size_t& got);
// Ends the read and frees the pack. Idempotent.
void pack_close(PackReader& r);

// Why the last member opened could not be read (its 100), for the line that says so.
enum class PackFaultKind {
  none, encrypted, method, mismatch, missing, checksum, size, damaged, cut,
  pack_cut,  // the pack is cut short where it was being listed
  arj,       // the pack is ARJ, which is not read: the whole pack fails with it
};
struct PackFault {
  PackFaultKind kind = PackFaultKind::none;
  unsigned method = 0;  // the compression method, for PackFaultKind::method
};
// The fault met since the last member was opened or pack listed; none when there was none.
PackFault pack_last_fault();
// Forgets it, so that a later read error of another kind is not told as it.
void pack_fault_clear();
// The fault in words: "encrypted", "compression method 6 is not supported", ...; "" for
// none. ARJ's is the whole message: "ARJ packs cannot be read: unpack it first".
std::string pack_fault_text(const PackFault& fault);

// A member read as text under a bound, for a tool that draws members it did not make
// (am-render), so that one which expands without end cannot keep it reading. The caller
// keeps one across the members it draws: the member opened last stays open in `reader`
// after its text reader is closed, so the next member of the same pack, opened by its
// index, is read on from there (pack_open_member) and members drawn in the pack's order
// cost one pass of it, not one each. It must outlive the text readers opened through it.
struct MemberRead {
  uint64_t max_bytes = kNoByteLimit;  // the caller's: the data ends after this many bytes
  bool cut = false;  // the member opened last held more than max_bytes (known at the bound)
  PackReader reader;  // the member opened last, and its pack
  uint64_t left = 0;  // what is left of the bound of the member opened last
};

// Opens a member (as pack_open_member does, with its errors) for dosfs.h's text reads,
// which then take its bytes as they take a file's. Without `read`, the whole member, read
// by a reader of its own that closes with `r`. With it, through `read`: the data ends after
// its `max_bytes`, as a file would there, and `read.cut` tells whether the member held
// more. Nothing past the bound is decompressed. text_open on a path through a pack
// ("DIR/PACK.ZIP/MEMBER") opens the whole of the first member of that name.
DosError text_open_member(TextReader& r, const std::string& pack, const std::string& member_path,
                          uint64_t index = kAnyMemberIndex, MemberRead* read = nullptr);
// Reads the rest of the member opened last through `read` (to its bound) after a drawing
// that ended early (at an end-of-file mark, say), so that damage found only at its end (a
// checksum, a size not the stated one) is met: 100 then, its reason in pack_last_fault().
// 0 when it is whole; once read, or when nothing was opened through `read`, nothing is
// left and it gives 0.
DosError member_read_rest(MemberRead& read);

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
// `form` (optional): how the pack was read (pack_list's).
DosError pack_find(const std::string& pack, const char* mask, size_t max_found,
                   const PackFoundVisitor& visit, uint64_t* named = nullptr,
                   PackForm* form = nullptr);

// A member's name as stored (`stored`) as UTF-8, into `out`. A zip name carries no
// character set but the UTF-8 flag, and DOS tools wrote code page 437 without it. So a name
// that is well-formed UTF-8 is kept as it is (a flagged one, or one a tool wrote as UTF-8
// without the flag, as Info-ZIP's zip does), and any other is code page 437: each byte
// from 0x80 on becomes its character ("CAF\x82.ANS" is "CAF\xC3\xA9.ANS"); ASCII, and so
// any control byte, stays as it is.
void pack_name_to_utf8(const char* stored, std::string& out);

}  // namespace dosfs
