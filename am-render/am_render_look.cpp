/*
 * Settles a drawing's look in one order: an explicit choice wins, else the record decides, else
 * the default stands.
 */
#include "am_render_look.h"

namespace am_render {

bool look_needs_record(const LookChoices& c, Output output) {
  // The blink bit's meaning shows in text and dumps too, so automatic needs the record for every
  // output.
  if (c.ice == IceColours::automatic) return true;
  return output == Output::png &&
         (c.font_width == kFontWidthFromRecord || c.aspect == PixelAspect::automatic);
}

Look look_of(const LookChoices& c, Output output, const dosfs::SauceRecord* record) {
  Look l;
  l.bright_backgrounds =
      c.ice == IceColours::on || (c.ice == IceColours::automatic && record && record->ice);
  if (output != Output::png) return l;
  // With auto and no nine-pixel spacing recorded, neither branch runs and the default 8 stays.
  if (c.font_width != kFontWidthFromRecord)
    l.font_width = c.font_width;
  else if (record && record->spacing == dosfs::SauceSpacing::nine)
    l.font_width = 9;
  l.dos_aspect = c.aspect == PixelAspect::dos ||
                 (c.aspect == PixelAspect::automatic && record &&
                  record->aspect == dosfs::SauceAspect::legacy);
  return l;
}

}  // namespace am_render
