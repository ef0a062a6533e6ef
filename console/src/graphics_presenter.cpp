#include "graphics_presenter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace console {
namespace {

constexpr int kFontWidth = 9;  // the terminal shows the VGA's 9-pixel cells
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBlack = 0;
// A shown cell's form: glyph | attribute << 8, then the blink phase hidden, the cursor
// drawn in it and the glyph rows it covers.
constexpr uint32_t kBlinkHidden = 1u << 16, kCursorHere = 1u << 17;
constexpr int kCursorTopShift = 18, kCursorBottomShift = 23;
// What a patch costs besides its pixels (the protocol's header, a placement, colours), in
// cells of pixels: changed cells closer than this are sent in one rectangle.
constexpr int kPatchCostCells = 6;
// More rectangles than this after merging: one rectangle around them all.
constexpr size_t kMaxRects = 32;

const char kMarginStart[] = "\x1b[0;40m\x1b[?25l\x1b[2J";  // black, cursor hidden, erased

void put_num(std::string& out, int v) { out += std::to_string(v); }

// Moves the terminal cursor to 0-based cell (col, row).
void move_to(int row, int col, std::string& out) {
  out += "\x1b[";
  put_num(out, row + 1);
  out += ';';
  put_num(out, col + 1);
  out += 'H';
}

}  // namespace

WindowPixels window_pixels(int cols, int rows, int ws_xpixel, int ws_ypixel, int text_w,
                           int text_h, int cell_w, int cell_h) {
  WindowPixels w;
  if (cols <= 0 || rows <= 0) return w;
  if (ws_xpixel > 0 && ws_ypixel > 0) {
    w.cell_w = ws_xpixel / cols, w.cell_h = ws_ypixel / rows;
  } else if (text_w > 0 && text_h > 0) {
    w.cell_w = text_w / cols, w.cell_h = text_h / rows;
  } else {
    w.cell_w = cell_w, w.cell_h = cell_h;
  }
  if (w.cell_w <= 0 || w.cell_h <= 0) return WindowPixels{};
  w.width = w.cell_w * cols;
  w.height = w.cell_h * rows;
  return w;
}

int picture_scale(const WindowPixels& w, int width, int height) {
  if (width <= 0 || height <= 0 || w.cell_w <= 0 || w.cell_h <= 0) return 0;
  return std::min({kMaxRasterScale, w.width / width, w.height / height});
}

GraphicsPresenter::GraphicsPresenter(std::unique_ptr<ImageEncoder> encoder, const RasterFonts& fonts,
                                     bool blink)
    : encoder_(std::move(encoder)), fonts_(fonts), blink_(blink) {
  const GlyphFont* faces[2] = {&fonts.tall9, &fonts.short9};
  for (int f = 0; f < 2; ++f) {
    for (int g = 0; g < kFontGlyphs; ++g) {
      bool blank = true;
      for (int y = 0; y < faces[f]->height; ++y) blank = blank && faces[f]->rows[g][y] == 0;
      glyph_blank_[g][f] = blank;
    }
  }
}

void GraphicsPresenter::resize(int term_cols, int term_rows, const WindowPixels& window) {
  term_cols_ = term_cols > 0 ? term_cols : 80;
  term_rows_ = term_rows > 0 ? term_rows : 25;
  window_ = window;
  invalidate();
}

void GraphicsPresenter::invalidate() { valid_ = false; }

void GraphicsPresenter::clear(std::string& out) {
  encoder_->clear(out);
  valid_ = false;
}

int64_t GraphicsPresenter::next_blink_change_us(int64_t now_us) const {
  if (!blink_ || !valid_) return INT64_MAX;
  int64_t next = INT64_MAX;
  if (has_blink_) next = (now_us / kBlinkHalfPeriodUs + 1) * kBlinkHalfPeriodUs;
  if (cursor_blinks_) {
    next = std::min(next, (now_us / kCursorBlinkHalfPeriodUs + 1) * kCursorBlinkHalfPeriodUs);
  }
  return next;
}

// What cell `i` of the screen being drawn should show. A blinking cell whose glyph has no
// pixels looks the same in both phases, so its phase is not part of it.
uint32_t GraphicsPresenter::wanted_cell(const Raster& r, int i) {
  const RasterScreen& s = r.screen;
  const uint8_t g = s.cells[2 * i], a = s.cells[2 * i + 1];
  uint32_t cell = g | static_cast<uint32_t>(a) << 8;
  if ((a & kBlinkBit) && !glyph_blank_[g][s.short_font ? 1 : 0] && (a & 0x0F) != ((a >> 4) & 0x07)) {
    has_blink_ = true;
    if (!r.style.blink_shown) cell |= kBlinkHidden;
  }
  if (i == (s.cursor_y - 1) * s.cols + (s.cursor_x - 1) && r.cursor_top <= r.cursor_bottom) {
    cell |= kCursorHere | static_cast<uint32_t>(r.cursor_top) << kCursorTopShift |
            static_cast<uint32_t>(r.cursor_bottom) << kCursorBottomShift;
  }
  return cell;
}

// The terminal's cells that the picture does not wholly cover, as black text, and the
// terminal cursor hidden: the picture's margins.
void GraphicsPresenter::paint_margins(std::string& out) {
  out.append(kMarginStart, sizeof kMarginStart - 1);
  const int cw = window_.cell_w, ch = window_.cell_h;
  const int first_col = left_ / cw, end_col = (left_ + shown_cols_ * shown_cell_w_ * scale_) / cw;
  const int first_row = top_ / ch, end_row = (top_ + shown_rows_ * shown_cell_h_ * scale_) / ch;
  for (int row = 0; row < term_rows_; ++row) {
    const bool beside = row >= first_row && row < end_row;
    const int left_cells = beside ? first_col : term_cols_;
    if (left_cells > 0) {
      move_to(row, 0, out);
      out.append(static_cast<size_t>(left_cells), ' ');
    }
    if (beside && end_col < term_cols_) {
      move_to(row, end_col, out);
      out.append(static_cast<size_t>(term_cols_ - end_col), ' ');
    }
  }
}

// Everything anew: the old pictures off, the margins, then the whole picture.
void GraphicsPresenter::repaint(const Raster& r, std::string& out) {
  encoder_->clear(out);
  paint_margins(out);
  encoder_->start(window_.cell_w, window_.cell_h, window_.width, window_.height);
  draw_rect(r, left_, top_, r.width, r.height, out);
}

// Draws the window pixels (px, py, pw, ph), grown to what the protocol can place, from the
// raster; what lies outside the picture is black.
void GraphicsPresenter::draw_rect(const Raster& r, int px, int py, int pw, int ph, std::string& out) {
  encoder_->align(px, py, pw, ph);
  if (pw <= 0 || ph <= 0) return;
  patch_.assign(static_cast<size_t>(pw) * static_cast<size_t>(ph), kBlack);
  row_.resize(static_cast<size_t>(r.width));
  // The patch's columns on the picture: [from, to) of the patch, from picture column pic_x.
  const int from = std::max(0, left_ - px), to = std::min(pw, left_ + r.width - px);
  const int pic_x = px + from - left_;
  for (int y = 0; y < ph && from < to; ++y) {
    const int pic_y = py + y - top_;
    if (pic_y < 0 || pic_y >= r.height) continue;
    raster_row(r, pic_y, row_.data());
    std::memcpy(&patch_[static_cast<size_t>(y) * static_cast<size_t>(pw) + static_cast<size_t>(from)],
                &row_[static_cast<size_t>(pic_x)], static_cast<size_t>(to - from));
  }
  ImagePatch p;
  p.x = px, p.y = py, p.width = pw, p.height = ph;
  p.pixels = patch_.data();
  p.stride = pw;
  encoder_->draw(p, out);
}

// The changed cells in a few rectangles: each row's runs of changed cells (short gaps of
// unchanged ones inside a run), each run joined to a rectangle ending on the row above
// when one rectangle around both costs less than two.
void GraphicsPresenter::changed_rects(std::vector<CellRect>& rects) const {
  auto cost = [](const CellRect& c) { return (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1) + kPatchCostCells; };
  for (int y = 0; y < shown_rows_; ++y) {
    const uint32_t* want = wanted_ + y * shown_cols_;
    const uint32_t* shown = shown_ + y * shown_cols_;
    int x = 0;
    while (x < shown_cols_) {
      if (want[x] == shown[x]) {
        ++x;
        continue;
      }
      CellRect run{x, y, x, y};
      for (int gap = 0; ++x < shown_cols_ && gap <= kPatchCostCells;) {
        if (want[x] != shown[x]) run.x1 = x, gap = 0;
        else ++gap;
      }
      bool joined = false;
      for (CellRect& c : rects) {
        if (c.y1 != y - 1 && c.y1 != y) continue;
        const CellRect both{std::min(c.x0, run.x0), c.y0, std::max(c.x1, run.x1), y};
        if (cost(both) > cost(c) + cost(run)) continue;
        c = both;
        joined = true;
        break;
      }
      if (!joined) rects.push_back(run);
    }
  }
  if (rects.size() <= kMaxRects) return;
  CellRect all = rects[0];
  for (const CellRect& c : rects) {
    all = {std::min(all.x0, c.x0), std::min(all.y0, c.y0), std::max(all.x1, c.x1), std::max(all.y1, c.y1)};
  }
  rects.assign(1, all);
}

size_t GraphicsPresenter::present(const Screen& s, int64_t now_us, std::string& out) {
  const size_t start = out.size();
  RasterStyle style;
  style.font_width = kFontWidth;
  style.blink_shown = !blink_ || raster_blink_shown(now_us);
  style.cursor_shown = !blink_ || raster_cursor_shown(now_us);
  const RasterScreen screen = raster_screen_of(s);
  const Raster one = raster_begin(fonts_, screen, style);
  style.scale = picture_scale(window_, one.width, one.height);
  if (style.scale < 1) return 0;
  const Raster r = raster_begin(fonts_, screen, style);

  const int cells = s.cols * s.rows;
  has_blink_ = false;
  for (int i = 0; i < cells; ++i) wanted_[i] = wanted_cell(r, i);
  int first = 0, last = -1;
  cursor_rows(s.cursor_start, s.cursor_end, r.cell_height, first, last);
  cursor_blinks_ = first <= last && on_screen(s, s.cursor_x, s.cursor_y);

  if (!valid_ || s.cols != shown_cols_ || s.rows != shown_rows_ || r.cell_width != shown_cell_w_ ||
      r.cell_height != shown_cell_h_ || style.scale != scale_) {
    shown_cols_ = s.cols, shown_rows_ = s.rows;
    shown_cell_w_ = r.cell_width, shown_cell_h_ = r.cell_height;
    scale_ = style.scale;
    left_ = (window_.width - r.width) / 2 / window_.cell_w * window_.cell_w;
    top_ = (window_.height - r.height) / 2 / window_.cell_h * window_.cell_h;
    repaint(r, out);
    valid_ = true;
  } else {
    std::vector<CellRect> rects;
    changed_rects(rects);
    const int cw = r.cell_width * scale_, ch = r.cell_height * scale_;
    for (const CellRect& c : rects) {
      draw_rect(r, left_ + c.x0 * cw, top_ + c.y0 * ch, (c.x1 - c.x0 + 1) * cw, (c.y1 - c.y0 + 1) * ch, out);
    }
  }
  std::copy(wanted_, wanted_ + cells, shown_);
  bytes_sent_ += out.size() - start;
  return out.size() - start;
}

}  // namespace console
