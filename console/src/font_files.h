// The two forms a font file of the raster comes in: a PSF console font (version 1 or 2,
// gzip-compressed or not) and a TrueType font whose outlines are pixels.
#pragma once

#include <string>

#include "raster.h"

namespace console {

// True when the file `path` begins as a PSF font (read through zlib: compressed or not).
bool font_file_is_psf(const std::string& path);
// Reads a PSF font of 8-wide glyphs `height` rows high, at least 256 of them in code page
// order, into `out` (8 wide).
bool font_load_psf(const std::string& path, int height, GlyphFont& out, std::string& error);
// Reads a pixel font in TrueType form for cells `width` x `height`: rasterized by FreeType
// at the size where the cell is `height` pixels high, each code page 437 glyph through its
// Unicode code point. Refused unless every glyph comes out in whole pixels (no pixel partly
// covered) inside the cell, with the cell's width as its advance.
bool font_load_truetype(const std::string& path, int width, int height, GlyphFont& out,
                        std::string& error);

}  // namespace console
