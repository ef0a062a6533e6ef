// Code page 437: the glyphs of the PC text screen as Unicode, and back.
#pragma once

#include <cstdint>

namespace console {

// The UTF-8 form of glyph `b` as the VGA font draws it. 0x00 and 0xFF (no-break space)
// come out as a plain blank, so every glyph is exactly one terminal column.
const char* cp437_utf8(uint8_t b);
// The length in bytes of cp437_utf8(b).
int cp437_utf8_len(uint8_t b);
// The Unicode code point of glyph `b` (0x00 and 0xFF as given by the code page: U+0000,
// U+00A0).
char32_t cp437_unicode(uint8_t b);
// The code page 437 byte that shows `c`, or -1 when none does. ASCII maps to itself; a few
// look-alikes typed on modern keyboards map too (Greek beta and mu, Ohm sign...).
int cp437_from_unicode(char32_t c);

}  // namespace console
