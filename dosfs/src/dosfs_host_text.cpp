// Host names and paths as text. The host's names are UTF-8 bytes; the screen shows code
// page 437 glyphs; a report goes to a terminal that reads UTF-8. A byte that is not part
// of a printable UTF-8 character (a C0 or C1 control, DEL, a byte of no valid sequence) is
// shown as \xNN, so that no name acts on the terminal and a name that is not UTF-8 is still
// shown byte for byte.
#include <cstdio>

#include "cp437.h"
#include "dosfs.h"
#include "utf8.h"

namespace dosfs {

namespace {

constexpr char32_t kFirstC1 = 0x80, kLastC1 = 0x9F;
constexpr char32_t kDel = 0x7F;
constexpr char kNoGlyph = '?';

// The length of the valid UTF-8 sequence at s[i] with its code point in `cp`, or 0 when
// none starts there (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, beyond U+10FFFF).
size_t utf8_at(const std::string& s, size_t i, char32_t& cp) {
  size_t len = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + i;
  return console::utf8_decode(p, s.size() - i, cp, len) == console::Utf8::ok ? len : 0;
}

bool is_control(char32_t cp) {
  return cp < 0x20 || cp == kDel || (cp >= kFirstC1 && cp <= kLastC1);
}

void append_escape(std::string& out, unsigned char b) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", b);
  out += hex;
}

// The printable character at host[i]: its length, 0 when none starts there.
size_t printable_at(const std::string& host, size_t i, char32_t& cp) {
  size_t len = utf8_at(host, i, cp);
  return len == 0 || is_control(cp) ? 0 : len;
}

// Walks the UTF-8 characters of `host`: a byte that starts no printable character is
// escaped into `out`, each printable character (its code point and its bytes at
// host[i, i + len)) goes to `shown`.
template <typename Shown>
std::string escape_unprintable(const std::string& host, Shown shown) {
  std::string out;
  for (size_t i = 0; i < host.size();) {
    char32_t cp = 0;
    size_t len = printable_at(host, i, cp);
    if (len == 0) {
      append_escape(out, static_cast<unsigned char>(host[i]));
      ++i;
      continue;
    }
    shown(out, cp, i, len);
    i += len;
  }
  return out;
}

}  // namespace

size_t host_text_printable_at(const std::string& host, size_t i) {
  char32_t cp = 0;
  return printable_at(host, i, cp);
}

std::string host_text_from_cp437(const std::string& cp437) {
  std::string out;
  for (char ch : cp437) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b < kDel)
      out.push_back(ch);
    else
      console::utf8_append(out, console::cp437_unicode(b));
  }
  return out;
}

std::string host_text_shown_cp437(const std::string& host) {
  return escape_unprintable(host, [](std::string& out, char32_t cp, size_t, size_t) {
    int glyph = console::cp437_from_unicode(cp);
    out.push_back(glyph > 0 ? static_cast<char>(glyph) : kNoGlyph);
  });
}

std::string cp437_text_shown(const std::string& cp437) {
  std::string out;
  for (char ch : cp437) {
    if (static_cast<unsigned char>(ch) < ' ')
      append_escape(out, static_cast<unsigned char>(ch));
    else
      out.push_back(ch);
  }
  return out;
}

std::string host_text_escaped(const std::string& host) {
  return escape_unprintable(host, [&host](std::string& out, char32_t, size_t i, size_t len) {
    out.append(host, i, len);
  });
}

}  // namespace dosfs
