// The text form of a ScreenStream: one word per stream code, quoted text for characters,
// so the configuration screen stays readable and editable. The grammar:
//   fg N        foreground code N (0-15)
//   bg N        background code: the byte 16 + N (N 0-7)
//   row         the row code 24
//   blanks N    code 25, N - 1: N blanks (1-256)
//   run N "c"   code 26, N - 1, c: N copies of one character (1-256)
//   byte N      any byte as it is (0-255)
//   "text"      the characters themselves: code page 437 glyphs written as UTF-8, \xNN for
//               any byte, \" and \\ for the quote and the backslash
//   # ...       a comment to the end of the line
#include <cctype>
#include <cstdlib>

#include "art_compile.h"
#include "cp437.h"
#include "screen_stream_codes.h"
#include "utf8.h"

namespace art_compile {

namespace {

using amview::kBlankRunCode;
using amview::kCharRunCode;
using amview::kFirstBackgroundCode;
using amview::kFirstTextCode;
using amview::kRowCode;
constexpr int kMaxForeground = amview::kLastForegroundCode;
constexpr int kMaxBackground = amview::kLastBackgroundCode - amview::kFirstBackgroundCode;
constexpr int kMaxRun = 256, kMaxByte = 255;

// Reads the source word by word, with its line number for messages.
struct Reader {
  const Bytes& src;
  size_t at = 0;
  int line = 1;
  std::string path;
  std::string& error;

  bool fail(const std::string& what) {
    error = path + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // Skips blanks, line ends and comments; false at the end of the source.
  bool skip_space() {
    while (at < src.size()) {
      const uint8_t c = src[at];
      if (c == '\n') {
        ++line;
        ++at;
      } else if (c == '#') {
        while (at < src.size() && src[at] != '\n') ++at;
      } else if (std::isspace(c)) {
        ++at;
      } else {
        return true;
      }
    }
    return false;
  }

  std::string word() {
    std::string w;
    while (at < src.size() && !std::isspace(src[at]) && src[at] != '"' && src[at] != '#')
      w.push_back(static_cast<char>(src[at++]));
    return w;
  }

  // A decimal number from `low` to `high`.
  bool number(int low, int high, int& value, const char* what) {
    if (!skip_space()) return fail(std::string("missing ") + what);
    const std::string w = word();
    char* end = nullptr;
    const long v = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || *end != '\0' || v < low || v > high)
      return fail(std::string(what) + " \"" + w + "\" is not a number from " +
                  std::to_string(low) + " to " + std::to_string(high));
    value = static_cast<int>(v);
    return true;
  }

  // One UTF-8 code point at `at`.
  bool code_point(char32_t& cp) {
    size_t len = 0;
    if (console::utf8_decode(src.data() + at, src.size() - at, cp, len) != console::Utf8::ok)
      return fail("text is not UTF-8");
    at += len;
    return true;
  }

  // A quoted text at `at` (the opening quote) into code page 437 bytes.
  bool text(Bytes& out) {
    ++at;
    for (;;) {
      if (at >= src.size() || src[at] == '\n') return fail("text without its closing quote");
      if (src[at] == '"') {
        ++at;
        return true;
      }
      uint8_t byte = 0;
      if (src[at] == '\\') {
        if (!escape(byte)) return false;
      } else {
        char32_t cp = 0;
        if (!code_point(cp)) return false;
        const int glyph = console::cp437_from_unicode(cp);
        if (glyph < 0) return fail("U+" + hex(cp) + " has no code page 437 glyph");
        byte = static_cast<uint8_t>(glyph);
      }
      if (byte < kFirstTextCode)
        return fail("byte " + std::to_string(byte) +
                    " in text would be read as a stream code; write it as byte N");
      out.push_back(byte);
    }
  }

  // \xNN, \" or \\ at `at`.
  bool escape(uint8_t& byte) {
    if (at + 1 < src.size() && (src[at + 1] == '"' || src[at + 1] == '\\')) {
      byte = src[at + 1];
      at += 2;
      return true;
    }
    if (at + 3 < src.size() && src[at + 1] == 'x' && std::isxdigit(src[at + 2]) &&
        std::isxdigit(src[at + 3])) {
      const char digits[3] = {static_cast<char>(src[at + 2]), static_cast<char>(src[at + 3]), 0};
      byte = static_cast<uint8_t>(std::strtol(digits, nullptr, 16));
      at += 4;
      return true;
    }
    return fail("unknown escape in text (\\xNN, \\\" and \\\\ are known)");
  }

  static std::string hex(char32_t cp) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string h;
    for (int shift = 16; shift >= 0; shift -= 4) h.push_back(kDigits[(cp >> shift) & 0xF]);
    return h;
  }
};

// One word of the source and its operands, appended as stream bytes.
bool parse_item(Reader& r, Bytes& out) {
  if (r.src[r.at] == '"') return r.text(out);
  const std::string w = r.word();
  int n = 0;
  if (w == "fg") {
    if (!r.number(0, kMaxForeground, n, "foreground")) return false;
    out.push_back(static_cast<uint8_t>(n));
  } else if (w == "bg") {
    if (!r.number(0, kMaxBackground, n, "background")) return false;
    out.push_back(static_cast<uint8_t>(kFirstBackgroundCode + n));
  } else if (w == "row") {
    out.push_back(kRowCode);
  } else if (w == "blanks") {
    if (!r.number(1, kMaxRun, n, "blank count")) return false;
    out.push_back(kBlankRunCode);
    out.push_back(static_cast<uint8_t>(n - 1));
  } else if (w == "run") {
    if (!r.number(1, kMaxRun, n, "run count")) return false;
    Bytes c;
    if (!r.skip_space() || r.src[r.at] != '"') return r.fail("run wants one quoted character");
    if (!r.text(c)) return false;
    if (c.size() != 1) return r.fail("run wants one quoted character");
    out.push_back(kCharRunCode);
    out.push_back(static_cast<uint8_t>(n - 1));
    out.push_back(c[0]);
  } else if (w == "byte") {
    if (!r.number(0, kMaxByte, n, "byte")) return false;
    out.push_back(static_cast<uint8_t>(n));
  } else {
    return r.fail("unknown word \"" + w + "\" (fg, bg, row, blanks, run, byte or \"text\")");
  }
  return true;
}

}  // namespace

bool parse_stream_text(const std::string& path, Bytes& out, std::string& error) {
  Bytes src;
  if (!read_file(path, src, error)) return false;
  Reader r{src, 0, 1, path, error};
  out.clear();
  while (r.skip_space()) {
    if (!parse_item(r, out)) return false;
  }
  return true;
}

}  // namespace art_compile
