// Code page 437 for the text form of the streams: the glyphs of bytes 128-255.
#include "art_compile.h"

namespace art_compile {

namespace {

constexpr int kFirstHighByte = 128;
constexpr char32_t kHighGlyphs[] =
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(sizeof kHighGlyphs / sizeof kHighGlyphs[0] == 128 + 1, "128 glyphs");

}  // namespace

bool cp437_from_unicode(char32_t code_point, uint8_t& byte) {
  if (code_point < kFirstHighByte) {
    byte = static_cast<uint8_t>(code_point);
    return true;
  }
  for (int i = 0; i < 128; ++i) {
    if (kHighGlyphs[i] == code_point) {
      byte = static_cast<uint8_t>(kFirstHighByte + i);
      return true;
    }
  }
  return false;
}

}  // namespace art_compile
