// Host names and paths as text. The host's names are UTF-8 bytes; the screen shows code
// page 437 glyphs; a report goes to a terminal that reads UTF-8. A byte that is not part
// of a printable UTF-8 character (a C0 or C1 control, DEL, a byte of no valid sequence) is
// shown as \xNN, so that no name acts on the terminal and a name that is not UTF-8 is still
// shown byte for byte.
#include <cstdio>

#include "cp437.h"
#include "dosfs.h"

namespace dosfs {

namespace {

constexpr char32_t kFirstC1 = 0x80, kLastC1 = 0x9F;
constexpr char32_t kDel = 0x7F;
constexpr char kNoGlyph = '?';

// The length of the valid UTF-8 sequence at s[i] with its code point in `cp`, or 0 when
// none starts there (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, beyond U+10FFFF).
size_t utf8_at(const std::string& s, size_t i, char32_t& cp) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  size_t len;
  char32_t min;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2, min = 0x80, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, min = 0x800, cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, min = 0x10000, cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool is_control(char32_t cp) {
  return cp < 0x20 || cp == kDel || (cp >= kFirstC1 && cp <= kLastC1);
}

void append_escape(std::string& out, unsigned char b) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", b);
  out += hex;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string host_text_from_cp437(const std::string& cp437) {
  std::string out;
  for (char ch : cp437) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b < kDel)
      out.push_back(ch);
    else
      append_utf8(out, console::cp437_unicode(b));
  }
  return out;
}

std::string host_text_shown_cp437(const std::string& host) {
  std::string out;
  for (size_t i = 0; i < host.size();) {
    char32_t cp = 0;
    size_t len = utf8_at(host, i, cp);
    if (len == 0 || is_control(cp)) {
      append_escape(out, static_cast<unsigned char>(host[i]));
      ++i;
      continue;
    }
    int glyph = console::cp437_from_unicode(cp);
    out.push_back(glyph > 0 ? static_cast<char>(glyph) : kNoGlyph);
    i += len;
  }
  return out;
}

std::string host_text_escaped(const std::string& host) {
  std::string out;
  for (size_t i = 0; i < host.size();) {
    char32_t cp = 0;
    size_t len = utf8_at(host, i, cp);
    if (len == 0 || is_control(cp)) {
      append_escape(out, static_cast<unsigned char>(host[i]));
      ++i;
      continue;
    }
    out.append(host, i, len);
    i += len;
  }
  return out;
}

}  // namespace dosfs
