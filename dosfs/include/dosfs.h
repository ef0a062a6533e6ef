// dosfs: the DOS file services over POSIX, and the only code in the project that touches
// the file system. Current directory, find by wildcard mask with 8.3 names (a host name
// that is not one is listed under a stable short alias), DOS text files (CR LF line ends,
// Ctrl-Z ends the data) and files written atomically. Every failure is returned as a DOS
// error number; nothing throws and no input makes it abort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dosfs {

// DOS error numbers, as the DOS calls and the Pascal runtime reported them.
enum DosError : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kInvalidData = 13,
  kInvalidDrive = 15,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kInvalidNumber = 106,
};

constexpr size_t kNameField = 8;                  // characters of an 8.3 name field
constexpr size_t kExtField = 3;                   // characters of an 8.3 extension field
constexpr size_t kMaxName83 = kNameField + 1 + kExtField;  // "12345678.123"
constexpr size_t kAliasStem = 6;                  // stem characters kept before "~N"
constexpr uint32_t kMaxAliasNumber = 9999999;     // "~9999999" fills the name field
constexpr size_t kReadBlockBytes = 64 * 1024;     // one read(2) of a text file
constexpr size_t kMaxNumberChars = 32;            // characters taken by text_read_number
constexpr int kCR = 13;
constexpr int kLF = 10;
constexpr int kCtrlZ = 26;

// ---- Errors ----------------------------------------------------------------------------

// The DOS error number for a host errno of a name operation (open, stat, chdir, opendir,
// rename). `directory_op`: the name is meant to be a directory, so a missing one is 3.
DosError dos_error_from_errno(int err, bool directory_op);
// The same for an operation on the file `path`: a missing file whose parent directory is
// missing as well is 3 (path not found), as DOS reported it.
DosError dos_error_for_path(int err, const std::string& path);
// The DOS error number for a failed read(2): 100 unless the table names it.
DosError dos_read_error_from_errno(int err);
// The DOS error number for a failed write(2), fsync or close of written data: 101 unless
// the table names it.
DosError dos_write_error_from_errno(int err);

// ---- Current directory -----------------------------------------------------------------

// The host's absolute path of the current directory, whole (never cut).
DosError get_current_directory(std::string& out);
// Makes `dir` current. Empty: ok, no change. A drive form ("C:", "C:\ART"): 15, as there
// are no drives. Missing or not a directory: 3. No permission: 5.
DosError change_directory(const std::string& dir);

// A directory held open, so that it can be made current again whatever becomes of its
// path meanwhile: one longer than the system takes, a folder renamed or moved.
struct HeldDirectory {
  int fd = -1;       // the directory itself; -1 when it could not be opened
  std::string path;  // its whole path when it was held, as get_current_directory gives it
  HeldDirectory() = default;
  ~HeldDirectory();
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
};

// Holds the current directory (what was held before is let go). Errors as
// get_current_directory.
DosError hold_current_directory(HeldDirectory& held);
// Makes the held directory current again: through the directory itself, or by its path
// when it could not be held open (then as change_directory). Nothing held: 3.
DosError enter_held_directory(const HeldDirectory& held);

// ---- Names and masks -------------------------------------------------------------------

// The upper case of an ASCII letter, every other byte as it is, whatever the locale: DOS
// folded nothing else.
constexpr char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// Equal but for the case of ASCII letters, as DOS compared names and commands.
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}
// True when `s` ends in `end` but for the case of ASCII letters (".ZIP" is ".zip").
inline bool ends_ignoring_case(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && equal_ignoring_case(s.substr(s.size() - end.size()), end);
}
// DOS wildcard match of an 8.3 name against a mask, field by field, without regard to case.
bool mask_matches(const char* mask, const char* name83);
// True when the host name is a valid DOS 8.3 name as it stands (either case).
bool is_valid_83(const std::string& host_name);

// ---- Find by mask ----------------------------------------------------------------------

// One found file: its name as listed (the host name if valid 8.3, else its alias) and the
// host name it stands for.
struct FoundName {
  char name[kMaxName83 + 1] = {};
  std::string host_name;
};

struct FindState;
// A directory search between find_first and its end (18) or find_close.
struct DirSearch {
  std::unique_ptr<FindState> state;
  DirSearch();
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;
};

// Starts a search of the current directory: the first regular, non-hidden file whose
// listed name matches `mask`. 2 when none does; 3 (or 4, 5) when the directory cannot be read.
DosError find_first(const char* mask, DirSearch& search, FoundName& found);
// The same in the directory `dir` ("" is the current directory).
DosError find_first_in(const std::string& dir, const char* mask, DirSearch& search,
                       FoundName& found);
// The next match; 18 (no more files) at the end, which also ends the search.
DosError find_next(DirSearch& search, FoundName& found);
// Ends a search early and frees what it holds. Idempotent.
void find_close(DirSearch& search);

// ---- Opening by name -------------------------------------------------------------------

// The host path to open for a DOS name: an existing name as it is, else the file listed
// under that name in the current directory (an alias, or a valid name in another case).
// A name with '/' is a path and is used as it is. 2 when there is no such file.
DosError resolve_name(const std::string& name, std::string& host_path);
// True when `name` resolves to a regular file (a directory of that name does not count).
bool file_exists(const std::string& name);

// What a name stands for on the host, a symbolic link followed.
enum class NameKind { missing, file, directory, fifo, device, socket, other };
struct NameInfo {
  NameKind kind = NameKind::missing;  // missing: nothing there, or a link to nothing
  bool link = false;                  // the name itself is a symbolic link
};
// What `name` (resolved as resolve_name does) is. Looks without opening it, so a FIFO or
// a device under the name is neither waited on nor read.
NameInfo name_info(const std::string& name);

// ---- Reading text ----------------------------------------------------------------------

// Fills up to `n` bytes of `buf` from a reader's data when that is not a file of its own;
// `got` 0 with kOk: the end of the data.
using TextSource = std::function<DosError(unsigned char* buf, size_t n, size_t& got)>;

// A sequential reader over one file, buffered in blocks of kReadBlockBytes.
struct TextReader {
  int fd = -1;
  TextSource source;  // set instead of `fd` for a member of a pack (dosfs_pack.h)
  std::vector<unsigned char> buffer;
  size_t pos = 0;
  size_t len = 0;
  bool at_eof = false;
  DosError error = kOk;
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
};

// Opens a file for reading (by resolve_name). A directory or other non-regular file: 5.
// A path through a pack ("DIR/PACK.ZIP/MEMBER") opens that member (dosfs_pack.h).
DosError text_open(TextReader& r, const std::string& name);
// Closes the file. Idempotent.
void text_close(TextReader& r);
// The first read error met, or 0.
DosError text_error(const TextReader& r);

// Reads the next block when the buffer is used up; false at the end of the data or after
// an error. The inline reads below call it only then, so a byte costs a compare.
bool text_refill(TextReader& r);

// The next byte (0-255) without taking it; -1 at the end of the data or after an error.
inline int text_peek(TextReader& r) {
  if (r.pos < r.len) return r.buffer[r.pos];
  return text_refill(r) ? r.buffer[r.pos] : -1;
}
// Takes the next byte. A Ctrl-Z is never taken: there it gives -1, as at the end.
inline int text_get(TextReader& r) {
  int c = text_peek(r);
  if (c < 0 || c == kCtrlZ) return -1;
  ++r.pos;
  return c;
}
// True when the next byte is CR or Ctrl-Z, or no data is left.
inline bool text_at_line_end(TextReader& r) {
  int c = text_peek(r);
  return c < 0 || c == kCR || c == kCtrlZ;
}
// Takes a CR and an LF directly behind it; takes nothing else (a Ctrl-Z stays).
void text_skip_line_end(TextReader& r);
// True when the next byte is Ctrl-Z or no data is left.
inline bool text_at_end(TextReader& r) {
  int c = text_peek(r);
  return c < 0 || c == kCtrlZ;
}

// Skips the rest of the line and its line end.
void text_skip_line(TextReader& r);
// Reads the next number: skips bytes of code 32 or below over any number of lines, takes
// up to 32 bytes above 32 and converts them. None before the end or a Ctrl-Z: found
// false, value 0, ok. Not wholly a number: 106.
DosError text_read_number(TextReader& r, int32_t& value, bool& found);
// Converts n bytes as a signed integer: leading blanks, an optional sign, then decimal
// digits or "$" and hex digits, wrapping at 32 bits. False (out 0) unless wholly a number.
bool parse_dos_integer(const char* s, size_t n, int32_t& out);

// ---- Settings text as people edit it -----------------------------------------------------
// A line end here is CR LF, CR alone or LF alone (a file saved by a Unix editor has LF),
// and a UTF-8 byte order mark at the very start is not text. A DOS file with CR LF reads
// as with the reads above.

// Skips a UTF-8 byte order mark (EF BB BF) when the file starts with one.
void text_skip_bom(TextReader& r);
// True when the text ahead looks saved as UTF-16 (a Windows editor's "Unicode"): a UTF-16
// byte order mark (FF FE or FE FF), or a NUL byte before the first LF, which no settings
// text holds. Takes nothing.
bool text_looks_utf16(TextReader& r);
// True when the next byte is CR, LF or Ctrl-Z, or no data is left.
inline bool text_at_any_line_end(TextReader& r) {
  int c = text_peek(r);
  return c < 0 || c == kCR || c == kLF || c == kCtrlZ;
}
// The characters before the line end (CR, LF or Ctrl-Z), at most `max`; the line end and
// what lies beyond `max` stay unread.
std::string text_read_setting(TextReader& r, size_t max);
// Skips the rest of the line and its line end: CR LF, CR or LF.
void text_skip_setting_line(TextReader& r);

// C-runtime text read (fgets in text mode): up to and including an LF, at most size - 1
// bytes, every CR dropped, the first Ctrl-Z ends the file. NUL-terminated; returns the
// number of bytes stored, 0 at the end.
size_t text_read_c_line(TextReader& r, char* buf, size_t size);

// ---- Writing files ---------------------------------------------------------------------

// A file being written under a temporary name beside its target, put in its place by
// atomic_commit: a crash leaves the old file or the new one, never a torn one.
// When the folder cannot take the temporary (no write permission on it) but the file
// itself may be written, the file is rewritten in place instead: the data is held until
// commit, which truncates, writes and fsyncs it. That gives up atomicity: a crash or a
// full disk during the commit can leave the file torn or empty.
struct AtomicFile {
  int fd = -1;
  // The folder that `target` and `temp_path` are names in, when made by atomic_create_at
  // (a descriptor of the file's own); -1 when they are paths.
  int dir_fd = -1;
  std::string target;     // the host path that commit replaces
  std::string temp_path;  // the temporary file while it exists
  DosError error = kOk;   // the first write failure, kept for commit
  bool in_place = false;  // fd is the target itself; the data waits in `held`
  std::string held;
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
};

// What a symlink of the target's name means: follow writes the file it points to (the link
// stays a link); replace puts the new file in the link's place and never writes through it.
enum class LinkPolicy { follow, replace };

// Starts writing `name` (replacing any file of that name on commit). Empty name: 3.
DosError atomic_create(AtomicFile& f, const std::string& name,
                       LinkPolicy links = LinkPolicy::follow);
// Starts writing the file `name` (one name, no '/') in the folder open at `dir_fd`, as
// atomic_create does, without a path being looked up again: a symbolic link of that name
// is replaced, never followed, and there is no rewrite in place (a folder that takes no new
// file gives 5). Empty name or one with a '/': 3.
DosError atomic_create_at(AtomicFile& f, int dir_fd, const std::string& name);
// Appends n bytes; a failure is kept and returned by every later call and by commit.
DosError atomic_write(AtomicFile& f, const char* data, size_t n);
// Flushes, closes and renames the temporary over the target. On failure the temporary is
// removed and the old file stays as it was.
DosError atomic_commit(AtomicFile& f);
// Drops the temporary. Idempotent.
void atomic_abort(AtomicFile& f);
// Writes `text` to `name` atomically, every "\n" stored as CR LF; `links` as for
// atomic_create.
DosError write_text_file(const std::string& name, const std::string& text,
                         LinkPolicy links = LinkPolicy::follow);

// ---- Host names as text ----------------------------------------------------------------
// Host names and paths are the host's bytes, UTF-8; the screen holds code page 437.

// Typed code page 437 text as the host's UTF-8: each byte from 0x7F on becomes its glyph's
// character (0x82 is "é"); ASCII stays as it is.
std::string host_text_from_cp437(const std::string& cp437);
// A host name as code page 437 bytes to show on the screen: each UTF-8 character as its
// glyph ('?' when code page 437 has none), a control character or a byte that is not
// UTF-8 as the text \xNN, so the name is shown byte for byte and nothing in it acts.
std::string host_text_shown_cp437(const std::string& host);
// Code page 437 text (a typed setting) to show on the screen: each byte its glyph, a
// control byte below 32 as the text \xNN, as host_text_shown_cp437 shows one.
std::string cp437_text_shown(const std::string& cp437);
// A host name for a report on the terminal: printable UTF-8 as it is, every other byte
// (C0 and C1 controls, DEL, bytes of no valid UTF-8 sequence) as the text \xNN.
std::string host_text_escaped(const std::string& host);
// The length of the printable UTF-8 character at host[i], or 0 when none starts there (a
// C0 or C1 control, DEL, a byte of no valid UTF-8 sequence): what host_text_escaped keeps.
size_t host_text_printable_at(const std::string& host, size_t i);

}  // namespace dosfs
