// Sixel images: ESC P 0;1;0 q (P2=1: zeros leave the screen as it is), raster attributes
// "1;1;w;h (square pixels, the image's size), the colour registers the patch uses defined
// as #n;2;r;g;b in whole percents (register n is VGA colour n), then bands of six pixel
// rows, each colour's run from its first to its last column, $ back to the band's start,
// - to the next band. The cursor is wherever the terminal leaves it.
#include "sixel_encoder.h"

#include <cstdint>
#include <vector>

#include "vga_palette.h"

namespace console {
namespace {

constexpr int kBandRows = 6;
// Runs shorter than this are cheaper written out than as !n.
constexpr int kShortestRepeat = 4;
const char kSixelStart[] = "\x1bP0;1;0q";
const char kStringEnd[] = "\x1b\\";

// A colour channel 0-255 as the whole percent nearest to it.
int percent_of(uint8_t v) { return (v * 100 + 127) / 255; }

// Appends `n` sixels `c` (one column each), as a repeat where that is shorter.
void run_append(char c, int n, std::string& out) {
  if (n >= kShortestRepeat) {
    out += '!';
    out += std::to_string(n);
    out += c;
  } else {
    out.append(static_cast<size_t>(n), c);
  }
}

// Rows [top, top + rows) of `p`, as a patch of their own.
ImagePatch rows_of(const ImagePatch& p, int top, int rows) {
  ImagePatch s = p;
  s.y = p.y + top;
  s.height = rows;
  s.pixels = p.pixels + static_cast<ptrdiff_t>(top) * p.stride;
  return s;
}

// Columns [left, left + cols) of `p`, as a patch of their own.
ImagePatch columns_of(const ImagePatch& p, int left, int cols) {
  ImagePatch s = p;
  s.x = p.x + left;
  s.width = cols;
  s.pixels = p.pixels + left;
  return s;
}

// One band's sixels: for every colour its bits in every column, and the columns it spans.
struct Band {
  std::vector<uint8_t> bits;  // kVgaColours rows of `width`
  int first[kVgaColours], last[kVgaColours];
  int width = 0;
};

// The band of `p` whose first row is `top`.
void band_fill(const ImagePatch& p, int top, Band& b) {
  b.bits.assign(static_cast<size_t>(kVgaColours) * static_cast<size_t>(b.width), 0);
  for (int c = 0; c < kVgaColours; ++c) b.first[c] = b.width, b.last[c] = -1;
  for (int r = 0; r < kBandRows; ++r) {
    const int y = top + r;
    if (y >= p.height) break;
    const uint8_t* row = p.pixels + static_cast<ptrdiff_t>(y) * p.stride;
    for (int x = 0; x < b.width; ++x) {
      const int c = row[x] & 0x0F;
      b.bits[static_cast<size_t>(c * b.width + x)] |= static_cast<uint8_t>(1 << r);
      if (x < b.first[c]) b.first[c] = x;
      if (x > b.last[c]) b.last[c] = x;
    }
  }
}

// One colour's line of a band: its sixels from its first column to its last.
void colour_line_append(const Band& b, int c, std::string& out) {
  out += '#';
  out += std::to_string(c);
  run_append('?', b.first[c], out);
  const uint8_t* bits = b.bits.data() + static_cast<size_t>(c * b.width);
  for (int x = b.first[c]; x <= b.last[c];) {
    int end = x + 1;
    while (end <= b.last[c] && bits[end] == bits[x]) ++end;
    run_append(static_cast<char>('?' + bits[x]), end - x, out);
    x = end;
  }
}

// The colour registers `p` uses, defined.
void colours_append(const ImagePatch& p, std::string& out) {
  bool used[kVgaColours];
  patch_colours_used(p, used);
  for (int c = 0; c < kVgaColours; ++c) {
    if (!used[c]) continue;
    const Rgb v = vga_rgb(c);
    out += '#' + std::to_string(c) + ";2;" + std::to_string(percent_of(v.r)) + ';' +
           std::to_string(percent_of(v.g)) + ';' + std::to_string(percent_of(v.b));
  }
}

// The sixel image of `p`.
void sixel_image_append(const ImagePatch& p, std::string& out) {
  out += kSixelStart;
  out += "\"1;1;" + std::to_string(p.width) + ';' + std::to_string(p.height);
  colours_append(p, out);
  Band b;
  b.width = p.width;
  for (int top = 0; top < p.height; top += kBandRows) {
    if (top > 0) out += '-';
    band_fill(p, top, b);
    bool first_line = true;
    for (int c = 0; c < kVgaColours; ++c) {
      if (b.last[c] < 0) continue;
      if (!first_line) out += '$';
      colour_line_append(b, c, out);
      first_line = false;
    }
  }
  out += kStringEnd;
}

int round_down(int v, int unit) { return v / unit * unit; }
int round_up(int v, int unit) { return (v + unit - 1) / unit * unit; }

// The cursor to the cell whose top-left corner is pixel (x, y).
void cursor_to(int x, int y, int cell_w, int cell_h, std::string& out) {
  out += "\x1b[" + std::to_string(y / cell_h + 1) + ';' + std::to_string(x / cell_w + 1) + 'H';
}

// mlterm keeps every image whose cells are not all drawn over again, and past some 450
// of them shows no new one; after this many the whole window goes up again, over them.
constexpr int kImagesBeforeWhole = 256;

// Scrolls the screen down one line, images and all (SD).
const char kScrollDown[] = "\x1b[T";

class SixelEncoder final : public ImageEncoder {
 public:
  void start(int cell_px_w, int cell_px_h, int window_px_w, int window_px_h) override {
    cell_w_ = cell_px_w > 0 ? cell_px_w : 1;
    cell_h_ = cell_px_h > 0 ? cell_px_h : 1;
    window_w_ = window_px_w > 0 ? window_px_w : 0;
    window_h_ = window_px_h > 0 ? window_px_h : 0;
    cells_w_ = window_w_ / cell_w_ * cell_w_;
    cells_h_ = window_h_ / cell_h_ * cell_h_;
    shown_.assign(static_cast<size_t>(window_w_) * static_cast<size_t>(window_h_), 0);
    images_ = 0;
  }

  // Whole cells: an image starts at a cell's top-left corner.
  void align(int& x, int& y, int& w, int& h) const override {
    grow(x, w, cell_w_, window_w_);
    grow(y, h, cell_h_, window_h_);
  }

  void draw(const ImagePatch& p, std::string& out) override {
    if (!keep(p)) return;
    int x = p.x, y = p.y, w = p.width, h = p.height;
    grow(x, w, cell_w_, cells_w_);
    grow(y, h, cell_h_, cells_h_);
    if (w <= 0 || h <= 0) return;
    if (images_ >= kImagesBeforeWhole) {  // one picture over all the small ones again
      x = 0, y = 0, w = cells_w_, h = cells_h_;
      images_ = 0;
    }
    const int last_line = cells_h_ - cell_h_;
    const int above = y + h < last_line ? h : last_line - y;
    if (above > 0) tiles_append(shown_patch(x, y, w, above), out);
    if (y + h > last_line && last_line > 0 && cell_h_ > kBandRows) {
      tiles_append(shown_patch(x, last_line, w, cell_h_), out, true);
      tiles_append(shown_patch(0, 0, cells_w_, cell_h_), out);
    }
  }

  // A sixel picture goes when its cells are erased; the presenter then paints them.
  void clear(std::string& out) override { out += "\x1b[2J"; }

 private:
  // [at, at+len) grown to whole `unit`s, then clipped to [0, limit).
  static void grow(int& at, int& len, int unit, int limit) {
    int end = round_up(at + len, unit);
    at = round_down(at < 0 ? 0 : at, unit);
    if (end > limit) end = limit;
    len = end > at ? end - at : 0;
  }

  // Copies `p` (what of it lies in the window) into the copy of the window; false when
  // nothing does.
  bool keep(const ImagePatch& p) {
    if (!p.pixels || p.width <= 0 || p.height <= 0) return false;
    bool any = false;
    for (int r = 0; r < p.height; ++r) {
      const int y = p.y + r;
      if (y < 0 || y >= window_h_) continue;
      const uint8_t* row = p.pixels + static_cast<ptrdiff_t>(r) * p.stride;
      for (int c = 0; c < p.width; ++c) {
        const int x = p.x + c;
        if (x < 0 || x >= window_w_) continue;
        shown_[static_cast<size_t>(y) * static_cast<size_t>(window_w_) + static_cast<size_t>(x)] =
            row[c] & 0x0F;
        any = true;
      }
    }
    return any;
  }

  ImagePatch shown_patch(int x, int y, int w, int h) const {
    ImagePatch s;
    s.x = x, s.y = y, s.width = w, s.height = h, s.stride = window_w_;
    s.pixels = shown_.data() + static_cast<size_t>(y) * static_cast<size_t>(window_w_) +
               static_cast<size_t>(x);
    return s;
  }

  // `p` (its top-left on a cell's) as images at the cursor, none over kSixelTilePx; with
  // `undo_scroll`, each is followed by the scroll back down that the last line needs.
  void tiles_append(const ImagePatch& p, std::string& out, bool undo_scroll = false) {
    const int tile_w = round_down(kSixelTilePx, cell_w_), tile_h = round_down(kSixelTilePx, cell_h_);
    for (int top = 0; top < p.height; top += tile_h) {
      const ImagePatch band = rows_of(p, top, p.height - top < tile_h ? p.height - top : tile_h);
      for (int left = 0; left < p.width; left += tile_w) {
        const ImagePatch t = columns_of(band, left, p.width - left < tile_w ? p.width - left : tile_w);
        cursor_to(t.x, t.y, cell_w_, cell_h_, out);
        sixel_image_append(t, out);
        ++images_;
        if (undo_scroll) out += kScrollDown;
      }
    }
  }

  int cell_w_ = 1, cell_h_ = 1, window_w_ = 0, window_h_ = 0;
  int cells_w_ = 0, cells_h_ = 0;  // the window's pixels that lie in whole cells
  std::vector<uint8_t> shown_;     // what the terminal shows, window_w_ by window_h_
  int images_ = 0;                 // images drawn since the last whole window
};

}  // namespace

std::unique_ptr<ImageEncoder> make_sixel_encoder() { return std::make_unique<SixelEncoder>(); }

}  // namespace console
