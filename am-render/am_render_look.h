// What a file's SAUCE record decides of its drawing: iCE colours (the blink bit as the
// background's intensity), and for a PNG the letter spacing and the pixels' aspect. Each
// is either asked for on the command line or, as "auto", taken from the record.
#pragma once

#include "am_render_options.h"
#include "dosfs_sauce.h"

namespace am_render {

constexpr int kDefaultFontWidth = 8;  // --font-width auto without a letter spacing

// What one drawing applies.
struct Look {
  bool bright_backgrounds = false;
  int font_width = kDefaultFontWidth;  // a PNG's cells
  bool dos_aspect = false;             // a PNG's rows stretched by 1.35
};

// Whether `c` leaves to the record anything that `output` shows.
bool look_needs_record(const LookChoices& c, Output output);
// The look of a drawing in `output` under `c`, for a file whose record is `record` (null:
// it has none): iCE colours as its flag, its letter spacing (else 8 pixels), its legacy
// aspect as the DOS one; for --text and --dump only the iCE colours count.
Look look_of(const LookChoices& c, Output output, const dosfs::SauceRecord* record);

}  // namespace am_render
