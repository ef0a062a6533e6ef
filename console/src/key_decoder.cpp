#include "key_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cp437.h"
#include "terminal_answers.h"
#include "utf8.h"

namespace console {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 32;  // a longer CSI or SS3 without a final is dropped
constexpr int kMaxParams = 8;
constexpr int64_t kMsUs = 1000;

constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8;

// The keys that have shifted, Ctrl and Alt forms, in the order of kNamed.
enum Named {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kNamedCount
};

// PC scan codes of each named key: plain, Shift, Ctrl, Alt. Shift does nothing to the
// grey cursor keys on a PC, so their Shift column repeats the plain code.
struct ScanSet {
  uint8_t plain, shift, ctrl, alt;
};
constexpr ScanSet kNamed[kNamedCount] = {
    {scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp},
    {scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown},
    {scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight},
    {scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
    {scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
    {scan::kPgUp, scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp},
    {scan::kPgDn, scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn},
    {scan::kIns, scan::kIns, scan::kCtrlIns, scan::kAltIns},
    {scan::kDel, scan::kDel, scan::kCtrlDel, scan::kAltDel},
    {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1},
    {scan::kF2, scan::kShiftF2, scan::kCtrlF2, scan::kAltF2},
    {scan::kF3, scan::kShiftF3, scan::kCtrlF3, scan::kAltF3},
    {scan::kF4, scan::kShiftF4, scan::kCtrlF4, scan::kAltF4},
    {scan::kF5, scan::kShiftF5, scan::kCtrlF5, scan::kAltF5},
    {scan::kF6, scan::kShiftF6, scan::kCtrlF6, scan::kAltF6},
    {scan::kF7, scan::kShiftF7, scan::kCtrlF7, scan::kAltF7},
    {scan::kF8, scan::kShiftF8, scan::kCtrlF8, scan::kAltF8},
    {scan::kF9, scan::kShiftF9, scan::kCtrlF9, scan::kAltF9},
    {scan::kF10, scan::kShiftF10, scan::kCtrlF10, scan::kAltF10},
    {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11},
    {scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12},
};

// CSI n ~ numbers. rxvt and the Linux console send Shift+F3..F10 as F13..F20 (25~-34~);
// their Shift+F1/F2 collide with F11/F12 (23~, 24~), which win.
struct TildeKey {
  int number;
  Named key;
  int mods;
};
constexpr TildeKey kTilde[] = {
    {1, kHome, 0},  {2, kIns, 0},   {3, kDel, 0},   {4, kEnd, 0},    {5, kPgUp, 0},
    {6, kPgDn, 0},  {7, kHome, 0},  {8, kEnd, 0},   {11, kF1, 0},    {12, kF2, 0},
    {13, kF3, 0},   {14, kF4, 0},   {15, kF5, 0},   {17, kF6, 0},    {18, kF7, 0},
    {19, kF8, 0},   {20, kF9, 0},   {21, kF10, 0},  {23, kF11, 0},   {24, kF12, 0},
    {25, kF3, kModShift}, {26, kF4, kModShift}, {28, kF5, kModShift}, {29, kF6, kModShift},
    {31, kF7, kModShift}, {32, kF8, kModShift}, {33, kF9, kModShift}, {34, kF10, kModShift},
};

// Final letters shared by CSI and SS3: cursor keys, Home/End and F1-F4.
struct LetterKey {
  char final;
  Named key;
};
constexpr LetterKey kLetters[] = {
    {'A', kUp}, {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome}, {'F', kEnd},
    {'P', kF1}, {'Q', kF2},   {'R', kF3},    {'S', kF4},
};

// SS3 keypad keys in application keypad mode, which tmux and screen can pass through.
constexpr char kKeypadFinals[] = "jklmnopqrstuvwxyX";
constexpr char kKeypadChars[] = "*+,-./0123456789=";

// PC scan code of Alt+c for a printable ASCII c (US layout; shifted symbols give the code
// of their key, as the BIOS ignores Shift while Alt is down); 0 when there is none.
uint8_t alt_scan(uint8_t c) {
  static const struct Table {
    uint8_t code[128];
    Table() : code() {
      const char* rows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
      const int first[] = {scan::kAltQ, scan::kAltA, scan::kAltBackslash};
      for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) code[uint8_t(rows[r][i])] = uint8_t(first[r] + i);
      const char* shifted_rows[] = {"QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
      for (int r = 0; r < 3; ++r)
        for (int i = 0; shifted_rows[r][i]; ++i)
          code[uint8_t(shifted_rows[r][i])] = uint8_t(first[r] + i);
      const char digits[] = "1234567890-=", shifted_digits[] = "!@#$%^&*()_+";
      for (int i = 0; digits[i]; ++i) {
        code[uint8_t(digits[i])] = uint8_t(scan::kAlt1 + i);
        code[uint8_t(shifted_digits[i])] = uint8_t(scan::kAlt1 + i);
      }
    }
  } table;
  return c < 128 ? table.code[c] : 0;
}

enum class Outcome { need_more, done };
enum class Kind { none, key, brk, answer };

// What one parse step found: a sequence of `len` bytes and the key it stands for.
struct Step {
  Outcome outcome = Outcome::done;
  size_t len = 0;
  Kind kind = Kind::none;
  KeyEvent key;
  int named = -1;  // the named key, so an ESC prefix can add Alt
  int mods = 0;
};

Step need_more() {
  Step s;
  s.outcome = Outcome::need_more;
  return s;
}
// Bytes that stand for no key: they come out as a keyless event.
Step dropped(size_t len) {
  Step s;
  s.len = len;
  return s;
}
// A terminal's answer to the console's questions: no key, and no keyboard event either.
Step swallowed(size_t len) {
  Step s;
  s.len = len;
  s.kind = Kind::answer;
  return s;
}
Step plain(size_t len, uint8_t ascii) {
  Step s;
  s.len = len;
  s.kind = Kind::key;
  s.key = {ascii, 0};
  return s;
}
Step extended(size_t len, uint8_t scan) {
  Step s;
  s.len = len;
  s.kind = Kind::key;
  s.key = {0, scan};
  return s;
}

// The scan code of named key `k` with xterm-style modifier bits: Alt wins over Ctrl over
// Shift, as in the BIOS.
uint8_t named_scan(int k, int mods) {
  const ScanSet& s = kNamed[k];
  if (mods & (kModAlt | kModMeta)) return s.alt;
  if (mods & kModCtrl) return s.ctrl;
  if (mods & kModShift) return s.shift;
  return s.plain;
}

Step named_step(size_t len, int k, int mods) {
  Step s = extended(len, named_scan(k, mods));
  s.named = k;
  s.mods = mods;
  return s;
}

// Modifier bits from an xterm modifier parameter (2 = Shift ... 8 = Ctrl+Alt+Shift).
int xterm_mods(int param) { return param > 1 ? param - 1 : 0; }

// A key byte below 0x80 other than ESC.
Step byte_step(uint8_t b) {
  switch (b) {
    case 0x00:
      return extended(1, scan::kCtrlAt);
    case 0x03: {
      Step s;
      s.len = 1;
      s.kind = Kind::brk;
      return s;
    }
    case 0x7F:
    case 0x08:
      return plain(1, 8);
    case 0x0A:
    case 0x0D:
      return plain(1, 13);
    default:
      return plain(1, b);
  }
}

// A UTF-8 character starting at p[0] >= 0x80 as the key of a character; bytes that are not
// UTF-8 (a Latin-1 terminal's) are '?' too, so a typed letter is never lost without a
// trace.
Step utf8_step(const uint8_t* p, size_t n) {
  char32_t cp = 0;
  size_t len = 0;
  switch (utf8_decode(p, n, cp, len)) {
    case Utf8::incomplete:
      return need_more();
    case Utf8::invalid:
      return plain(len, '?');  // the byte that broke it is read anew
    case Utf8::ok:
      break;
  }
  return plain(len, key_of_character(cp));
}

struct Params {
  int value[kMaxParams] = {};
  int count = 0;
  bool private_marker = false;
  bool intermediate = false;
  size_t len = 0;     // of the whole sequence, its final byte included
  uint8_t final = 0;
};

// Scans parameter and intermediate bytes from p[start] up to the final byte. Returns false
// with `fail` set: need_more when the input stops first, done with a dropped length when
// the bytes cannot be a sequence or are one no key sends (a private marker or an
// intermediate byte).
bool scan_params(const uint8_t* p, size_t n, size_t start, Params& pr, Step& fail) {
  for (size_t i = start;; ++i) {
    if (i >= kMaxSequence) {
      fail = dropped(i);
      return false;
    }
    if (i >= n) {
      fail = need_more();
      return false;
    }
    uint8_t c = p[i];
    if (c >= '0' && c <= '9') {
      if (pr.count == 0) pr.count = 1;
      if (pr.count <= kMaxParams && pr.value[pr.count - 1] < 100000)
        pr.value[pr.count - 1] = pr.value[pr.count - 1] * 10 + (c - '0');
    } else if (c == ';' || c == ':') {
      if (pr.count == 0) pr.count = 1;
      ++pr.count;
    } else if (c >= 0x3C && c <= 0x3F) {
      pr.private_marker = true;
    } else if (c == '$' || (c >= 0x40 && c <= 0x7E)) {
      // rxvt ends Shift+key with '$', which is otherwise an intermediate byte.
      if (pr.count > kMaxParams) pr.count = kMaxParams;
      pr.len = i + 1;
      pr.final = c;
      if (pr.private_marker || pr.intermediate) {
        fail = dropped(pr.len);
        return false;
      }
      return true;
    } else if (c >= 0x20 && c <= 0x2F) {
      pr.intermediate = true;
    } else {
      fail = dropped(i);  // a control byte or ESC cuts the sequence; it is parsed anew
      return false;
    }
  }
}

int letter_key(uint8_t final) {
  for (const LetterKey& l : kLetters)
    if (l.final == final) return l.key;
  return -1;
}

// ESC [ ... : CSI sequences, and the Linux console's ESC [ [ A-E.
Step csi_step(const uint8_t* p, size_t n) {
  if (n < 3) return need_more();
  if (p[2] == '[') {
    if (n < 4) return need_more();
    if (p[3] >= 'A' && p[3] <= 'E') return named_step(4, kF1 + (p[3] - 'A'), 0);
    return dropped(p[3] >= 0x40 && p[3] <= 0x7E ? 4 : 3);
  }
  Params pr;
  Step fail;
  if (!scan_params(p, n, 2, pr, fail)) return fail;
  const size_t len = pr.len;
  const uint8_t final = pr.final;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    int mods = pr.count >= 2 ? xterm_mods(pr.value[1]) : 0;
    if (final == '^') mods |= kModCtrl;
    if (final == '$') mods |= kModShift;
    if (final == '@') mods |= kModCtrl | kModShift;
    for (const TildeKey& t : kTilde)
      if (pr.count >= 1 && t.number == pr.value[0]) return named_step(len, t.key, mods | t.mods);
    return dropped(len);
  }
  if (final == 'Z') return extended(len, scan::kShiftTab);
  if (final >= 'a' && final <= 'd') return named_step(len, kUp + (final - 'a'), kModShift);  // rxvt
  int k = letter_key(final);
  if (k < 0) return dropped(len);
  int mods = pr.count >= 2 ? xterm_mods(pr.value[1]) : 0;
  return named_step(len, k, mods);
}

// ESC O ... : SS3 keys, optionally with a modifier digit as older xterms and konsole send.
Step ss3_step(const uint8_t* p, size_t n) {
  Params pr;
  Step fail;
  if (!scan_params(p, n, 2, pr, fail)) return fail;
  const size_t len = pr.len;
  const uint8_t final = pr.final;
  if (final == 'M') return plain(len, 13);
  if (const char* at = std::strchr(kKeypadFinals, final))
    return plain(len, uint8_t(kKeypadChars[at - kKeypadFinals]));
  if (final >= 'a' && final <= 'd') return named_step(len, kUp + (final - 'a'), kModCtrl);  // rxvt
  int k = letter_key(final);
  if (k < 0) return dropped(len);
  int mods = pr.count >= 1 ? xterm_mods(pr.value[pr.count - 1]) : 0;
  return named_step(len, k, mods);
}

// ESC followed by one key byte: Alt+key.
Step alt_byte_step(uint8_t b) {
  switch (b) {
    case 0x08:
    case 0x7F:
      return extended(2, scan::kAltBackspace);
    case 0x0A:
    case 0x0D:
      return extended(2, scan::kAltEnter);
    case 0x09:
      return extended(2, scan::kAltTab);
    default:
      break;
  }
  if (b >= 0x01 && b <= 0x1A) b = uint8_t('a' + b - 1);  // Ctrl+Alt+letter: Alt+letter
  if (uint8_t scan = alt_scan(b)) return extended(2, scan);
  Step s = byte_step(b);  // no PC Alt form (Alt+Space...): the key itself
  s.len = 2;
  return s;
}

// The named key whose plain scan code is `scan`; -1 for none.
int named_for_scan(uint8_t scan) {
  for (int k = 0; k < kNamedCount; ++k)
    if (kNamed[k].plain == scan) return k;
  return -1;
}

// The longest of the terminal's own key strings that p[0..n) starts with (null for none);
// `longer` is set when p[0..n) is the start of a longer one.
const TerminalKeyString* table_match(const uint8_t* p, size_t n, const TerminalKeyTable& keys,
                                     bool& longer) {
  const TerminalKeyString* best = nullptr;
  for (const TerminalKeyString& k : keys) {
    const size_t len = k.bytes.size();
    if (std::memcmp(p, k.bytes.data(), std::min(len, n)) != 0) continue;
    if (len > n) longer = true;
    else if (!best || len > best->bytes.size()) best = &k;
  }
  return best;
}

// The terminal's own key strings at p: the longest whole one is its key; after an ESC that
// is not part of one, Alt+key. When the bytes begin a longer one and `may_wait`, they wait
// for the rest. False when the table has nothing to say and the built-in sequences decide.
bool table_step(const uint8_t* p, size_t n, const TerminalKeyTable& keys, bool may_wait,
                Step& out) {
  bool longer = false;
  size_t skip = 0;
  const TerminalKeyString* best = table_match(p, n, keys, longer);
  if (!best && n >= 2 && p[1] == kEsc) {
    skip = 1;
    best = table_match(p + 1, n - 1, keys, longer);
  }
  if (longer && may_wait) {
    out = need_more();
    return true;
  }
  if (!best) return false;
  out = named_step(best->bytes.size() + skip, named_for_scan(best->scan), skip ? kModAlt : 0);
  return true;
}

// A sequence starting with ESC.
Step escape_step(const uint8_t* p, size_t n) {
  if (n < 2) return need_more();
  const uint8_t b = p[1];
  if (b == '[') return csi_step(p, n);
  if (b == 'O') return ss3_step(p, n);
  if (b == kEsc) {
    // ESC ESC [ A is how rxvt sends Alt+Up; ESC ESC x is Esc, then Alt+x.
    if (n < 3) return need_more();
    if (p[2] != '[' && p[2] != 'O') return plain(1, kEsc);
    Step inner = escape_step(p + 1, n - 1);
    if (inner.outcome == Outcome::need_more) return inner;
    inner.len += 1;
    if (inner.named >= 0) return named_step(inner.len, inner.named, inner.mods | kModAlt);
    return inner;
  }
  if (b >= 0x80) {
    // Alt with a non-ASCII character has no PC code: the character alone.
    Step inner = utf8_step(p + 1, n - 1);
    if (inner.outcome == Outcome::need_more) return inner;
    inner.len += 1;
    return inner;
  }
  return alt_byte_step(b);
}

// One step over p[0..n): the terminal's own key strings first (`may_wait`: a prefix of
// one waits for the rest), then the built-in sequences, then text.
Step parse_step(const uint8_t* p, size_t n, const TerminalKeyTable& keys, bool may_wait) {
  Step s;
  if (p[0] == kEsc) {
    const AnswerFound answer = terminal_answer_at(p, n);
    if (answer.match == AnswerMatch::whole) return swallowed(answer.len);
    if (table_step(p, n, keys, may_wait, s)) return s;
    // The start of an answer waits for the rest; one that stops short (the Escape timeout)
    // or turns out otherwise was typed.
    if (answer.match == AnswerMatch::partial) return need_more();
    return escape_step(p, n);
  }
  if (p[0] < 0x80) return byte_step(p[0]);
  return utf8_step(p, n);
}

// What a prefix that timed out stands for: ESC alone is Esc, ESC [ and ESC O are Alt+[ and
// Alt+O, ESC ESC is Esc and the rest again; ESC _ is Alt+_ and what came after it is read
// anew (a terminal's command string comes whole, at once: one that stops is typing); the
// start of a character that never ended (a lone Latin-1 byte, with or without Alt) is '?';
// anything else is dropped whole.
Step timed_out_step(const uint8_t* p, size_t n) {
  if (p[0] == kEsc) {
    if (n == 1 || p[1] == kEsc) return plain(1, kEsc);
    if (p[1] == '_') return alt_byte_step(p[1]);
    if (n == 2 && (p[1] == '[' || p[1] == 'O')) return alt_byte_step(p[1]);
    if (p[1] >= 0x80) return plain(n, '?');
    return dropped(n);
  }
  return plain(n, '?');  // only a character's start waits without an ESC before it
}

}  // namespace

uint8_t key_of_character(char32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  const int b = cp437_from_unicode(cp);  // -1 when the code page lacks it
  return b < 0x20 ? uint8_t('?') : static_cast<uint8_t>(b);
}

int64_t escape_timeout_for(const char* escdelay) {
  if (!escdelay || !*escdelay) return kDefaultEscapeTimeoutUs;
  char* end = nullptr;
  long ms = std::strtol(escdelay, &end, 10);
  if (*end != '\0' || ms < 0 || ms * kMsUs > kMaxEscapeTimeoutUs) return kDefaultEscapeTimeoutUs;
  return ms * kMsUs;
}

int64_t escape_timeout_from_env() { return escape_timeout_for(std::getenv("ESCDELAY")); }

KeyDecoder::KeyDecoder(int64_t escape_timeout_us, const TerminalKeyTable& keys)
    : timeout_us_(escape_timeout_us) {
  for (const TerminalKeyString& k : keys)
    if (k.bytes.size() >= 2 && k.bytes.size() <= kMaxSequence &&
        static_cast<uint8_t>(k.bytes[0]) == kEsc && named_for_scan(k.scan) >= 0)
      keys_table_.push_back(k);
}

void KeyDecoder::feed(const uint8_t* bytes, size_t n, int64_t now_us) {
  if (n == 0) return;
  pending_.insert(pending_.end(), bytes, bytes + n);
  last_byte_us_ = now_us;
  parse_buffer(false);
}

void KeyDecoder::tick(int64_t now_us) {
  if (!pending_.empty() && now_us >= deadline_us()) parse_buffer(true);
}

// Decodes as much of the pending bytes as can be decided; with `timed_out`, also the
// prefix that is still waiting.
void KeyDecoder::parse_buffer(bool timed_out) {
  size_t at = 0;
  while (at < pending_.size()) {
    const uint8_t* p = pending_.data() + at;
    const size_t n = pending_.size() - at;
    Step s = parse_step(p, n, keys_table_, true);
    if (s.outcome == Outcome::need_more) {
      if (!timed_out) break;
      // The rest of a longer key string did not come: what is there decides.
      s = parse_step(p, n, keys_table_, false);
      if (s.outcome == Outcome::need_more) s = timed_out_step(p, n);
    }
    if (s.kind == Kind::key) keys_.push(s.key);
    if (s.kind == Kind::none) keys_.push(kKeylessEvent);  // still a keyboard event
    if (s.kind == Kind::brk) break_ = true;
    at += s.len;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

bool KeyDecoder::next(KeyEvent& key) {
  return keys_.take(key);
}

int64_t KeyDecoder::deadline_us() const {
  return pending_.empty() ? INT64_MAX : last_byte_us_ + timeout_us_;
}

bool KeyDecoder::take_break() {
  bool b = break_;
  break_ = false;
  return b;
}

}  // namespace console
