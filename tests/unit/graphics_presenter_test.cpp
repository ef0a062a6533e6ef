// The graphics presenter on screens of the model: what it draws, put together as the
// terminal would (every patch over what was there), must be the raster of the screen at
// the scale the window holds, where the window centres it; and after the first picture it
// sends only what changed: one cell, the blinking cells, the cursor's cell. Through the
// real encoders, the bytes read back by a test terminal of each protocol show the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics_presenter.h"
#include "kitty_terminal.h"
#include "raster.h"
#include "sixel_terminal.h"
#include "vga_palette.h"

using namespace console;

namespace {

constexpr int kNeverDrawn = -1;

struct PixelRect {
  int x, y, w, h;
};

// The window as the terminal shows it after the patches an encoder was given.
struct Canvas {
  int width = 0, height = 0;
  std::vector<int> pixels;       // palette numbers, kNeverDrawn where no patch reached
  std::vector<PixelRect> drawn;  // the patches since the test last looked
  int starts = 0;
};

// An encoder that draws straight onto a canvas: what the presenter asks for, exactly.
class CanvasEncoder final : public ImageEncoder {
 public:
  explicit CanvasEncoder(Canvas& c) : c_(c) {}
  void start(int, int, int window_px_w, int window_px_h) override {
    c_.width = window_px_w, c_.height = window_px_h;
    c_.pixels.assign(static_cast<size_t>(window_px_w * window_px_h), kNeverDrawn);
    ++c_.starts;
  }
  void align(int& x, int& y, int& w, int& h) const override {
    const int x1 = std::min(x + w, c_.width), y1 = std::min(y + h, c_.height);
    x = std::max(x, 0), y = std::max(y, 0), w = x1 - x, h = y1 - y;
  }
  void draw(const ImagePatch& p, std::string& out) override {
    ASSERT_GE(p.x, 0);
    ASSERT_GE(p.y, 0);
    ASSERT_LE(p.x + p.width, c_.width);
    ASSERT_LE(p.y + p.height, c_.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        c_.pixels[static_cast<size_t>((p.y + y) * c_.width + p.x + x)] = p.pixels[y * p.stride + x];
    c_.drawn.push_back({p.x, p.y, p.width, p.height});
    out += "<patch>";
  }
  void clear(std::string& out) override { out += "<clear>"; }

 private:
  Canvas& c_;
};

const RasterFonts* fonts() {
  static RasterFonts f;
  static bool ok = [] {
    std::string error;
    return raster_fonts_load(f, "", error);
  }();
  return ok ? &f : nullptr;
}

// A screen of mode `mode` with every glyph and attribute somewhere, no cell blinking.
Screen busy_screen(int mode) {
  Screen s;
  screen_set_mode(s, mode);
  for (int i = 0; i < s.cols * s.rows; ++i) {
    s.video[2 * i] = static_cast<uint8_t>(i * 7);
    s.video[2 * i + 1] = static_cast<uint8_t>((i * 13) & 0x7F);
  }
  s.cursor_x = 5, s.cursor_y = 3;
  return s;
}

// Where a picture of `width` x `height` sits in `w`: centred, down to a whole cell.
PixelRect placed(const WindowPixels& w, int width, int height) {
  return {(w.width - width) / 2 / w.cell_w * w.cell_w, (w.height - height) / 2 / w.cell_h * w.cell_h,
          width, height};
}

// Every pixel of the picture of `s` at `now_us` at `scale`, placed in `w`, passes
// `shows(x, y, colour)` (window pixels, the raster's palette number); the first few that
// do not are reported.
void expect_picture(const Screen& s, int64_t now_us, int scale, const WindowPixels& w,
                    const std::function<bool(int, int, int)>& shows) {
  RasterStyle style;
  style.scale = scale;
  style.blink_shown = raster_blink_shown(now_us);
  style.cursor_shown = raster_cursor_shown(now_us);
  const Raster r = raster_begin(*fonts(), raster_screen_of(s), style);
  const PixelRect at = placed(w, r.width, r.height);
  std::vector<uint8_t> row(static_cast<size_t>(r.width));
  int wrong = 0;
  for (int y = 0; y < r.height; ++y) {
    raster_row(r, y, row.data());
    for (int x = 0; x < r.width; ++x) {
      if (!shows(at.x + x, at.y + y, row[static_cast<size_t>(x)]) && ++wrong <= 3)
        ADD_FAILURE() << "picture pixel " << x << "," << y << " is not colour " << int(row[static_cast<size_t>(x)]);
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels that differ from the raster";
}

// The canvas shows `s` at `now_us` at `scale` in `w`; every pixel outside the picture that
// was drawn is black.
void expect_shows(const Canvas& c, const Screen& s, int64_t now_us, int scale, const WindowPixels& w) {
  auto at = [&](int x, int y) { return c.pixels[static_cast<size_t>(y * c.width + x)]; };
  expect_picture(s, now_us, scale, w, [&](int x, int y, int colour) { return at(x, y) == colour; });
  const PixelRect pic = placed(w, kPictureWidth * scale, kPictureHeight * scale);
  int stray = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const bool inside = x >= pic.x && x < pic.x + pic.w && y >= pic.y && y < pic.y + pic.h;
      stray += !inside && at(x, y) != kNeverDrawn && at(x, y) != 0;
    }
  EXPECT_EQ(stray, 0) << "pixels outside the picture not black";
}

// The cells (of `cell_w` x `cell_h` window pixels from `at`) the patches drawn touch.
std::vector<std::pair<int, int>> touched_cells(const Canvas& c, PixelRect at, int cell_w, int cell_h) {
  std::vector<std::pair<int, int>> cells;
  for (const PixelRect& p : c.drawn) {
    for (int y = (p.y - at.y) / cell_h; y * cell_h < p.y - at.y + p.h; ++y)
      for (int x = (p.x - at.x) / cell_w; x * cell_w < p.x - at.x + p.w; ++x) cells.emplace_back(x + 1, y + 1);
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

class GraphicsPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fonts()) GTEST_SKIP() << "no VGA font (fonts-pc or console-data)";
  }
  // A presenter drawing on canvas_ in a window of `cols` x `rows` cells of `cell_w` x `cell_h`.
  void make(int cols, int rows, int cell_w, int cell_h, bool blink = true) {
    canvas_ = Canvas{};
    p_ = std::make_unique<GraphicsPresenter>(std::make_unique<CanvasEncoder>(canvas_), *fonts(), blink);
    window_ = window_pixels(cols, rows, 0, 0, 0, 0, cell_w, cell_h);
    p_->resize(cols, rows, window_);
  }
  size_t present(const Screen& s, int64_t now_us) {
    out_.clear();
    canvas_.drawn.clear();
    return p_->present(s, now_us, out_);
  }

  Canvas canvas_;
  WindowPixels window_;
  std::unique_ptr<GraphicsPresenter> p_;
  std::string out_;
};

// The first present draws the whole picture (after the margins as black text, the cursor
// hidden) at the largest scale that fits; the same screen again sends nothing; a change of
// mode draws everything anew.
TEST_F(GraphicsPresenterTest, FullPictureAtTheScaleThatFits) {
  const struct {
    const char* name;
    int mode, cols, rows, cell_w, cell_h, scale;
  } cases[] = {
      {"80x25 in a window just its size", 3, 80, 25, 9, 16, 1},
      {"80x25 in a larger window, off-centre cells", 3, 103, 31, 10, 20, 1},
      {"80x25 twice as large", 3, 160, 50, 9, 16, 2},
      {"40 columns", 1, 90, 30, 10, 18, 1},
      {"40 columns, 50 rows, 8x8 font", 256, 100, 30, 8, 16, 1},
      {"a window between two scales", 3, 220, 60, 7, 14, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.cols, c.rows, c.cell_w, c.cell_h);
    ASSERT_TRUE(p_->usable());
    Screen s = busy_screen(c.mode);
    EXPECT_GT(present(s, 0), 0u);
    EXPECT_EQ(canvas_.starts, 1);
    EXPECT_EQ(p_->scale(), c.scale);
    ASSERT_EQ(canvas_.drawn.size(), 1u);
    EXPECT_NE(out_.find("\x1b[?25l"), std::string::npos) << "the terminal cursor hidden";
    EXPECT_LT(out_.find("\x1b[0;40m"), out_.find("<patch>")) << "margins black before the picture";
    expect_shows(canvas_, s, 0, c.scale, window_);
    EXPECT_EQ(present(s, 1000), 0u) << "nothing changed, nothing sent";
    s = busy_screen(c.mode == 3 ? 1 : 3);
    present(s, 2000);
    EXPECT_EQ(canvas_.starts, 2) << "a new mode: a new picture";
    expect_shows(canvas_, s, 2000, p_->scale(), window_);
  }
}

// One changed cell sends a patch of that cell alone, at scale 1 and 2, and the picture is
// then the raster of the changed screen.
TEST_F(GraphicsPresenterTest, OneChangedCellSendsItsCell) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    make(80 * scale, 25 * scale, 9, 16);
    Screen s = busy_screen(3);
    present(s, 0);
    *cell_at(s, 40, 12) = 'X';
    cell_at(s, 40, 12)[1] = 0x1E;
    present(s, 0);
    const PixelRect at = placed(window_, 720 * scale, 400 * scale);
    EXPECT_EQ(touched_cells(canvas_, at, 9 * scale, 16 * scale), (std::vector<std::pair<int, int>>{{40, 12}}));
    expect_shows(canvas_, s, 0, scale, window_);
  }
}

// A blink phase change re-sends the blinking cells and nothing else; the cursor's phase
// its cell alone. Without blink nothing changes with time and no wake-up is asked for.
TEST_F(GraphicsPresenterTest, BlinkAndCursorSendOnlyTheirCells) {
  make(80, 25, 9, 16);
  Screen s = busy_screen(3);
  s.cursor_start = kCursorHidden;
  const std::vector<std::pair<int, int>> blinking = {{3, 2}, {4, 2}, {10, 20}, {70, 2}};  // column order
  for (const auto& [x, y] : blinking) {
    cell_at(s, x, y)[0] = 0xDB;
    cell_at(s, x, y)[1] = 0x8E;
  }
  present(s, 0);
  EXPECT_EQ(p_->next_blink_change_us(0), kBlinkHalfPeriodUs);
  present(s, kBlinkHalfPeriodUs);
  const PixelRect at = placed(window_, 720, 400);
  EXPECT_EQ(touched_cells(canvas_, at, 9, 16), blinking);
  expect_shows(canvas_, s, kBlinkHalfPeriodUs, 1, window_);

  s.cursor_start = kDefaultCursorStart;  // the cursor at 5,3
  present(s, kBlinkHalfPeriodUs);
  EXPECT_EQ(touched_cells(canvas_, at, 9, 16), (std::vector<std::pair<int, int>>{{5, 3}}));
  EXPECT_EQ(p_->next_blink_change_us(kBlinkHalfPeriodUs), 3 * kCursorBlinkHalfPeriodUs);
  present(s, 3 * kCursorBlinkHalfPeriodUs);
  EXPECT_EQ(touched_cells(canvas_, at, 9, 16), (std::vector<std::pair<int, int>>{{5, 3}}));
  expect_shows(canvas_, s, 3 * kCursorBlinkHalfPeriodUs, 1, window_);

  make(80, 25, 9, 16, false);
  present(s, 0);
  EXPECT_EQ(p_->next_blink_change_us(0), INT64_MAX);
  EXPECT_EQ(present(s, kBlinkHalfPeriodUs), 0u);
}

// Below the picture's size at scale 1, or with the window's pixels unknown, the presenter
// is not usable and sends nothing.
TEST_F(GraphicsPresenterTest, TooSmallIsNotUsable) {
  const struct {
    const char* name;
    int cols, rows, cell_w, cell_h;
    bool usable;
  } cases[] = {
      {"exactly 720x400", 80, 25, 9, 16, true},
      {"one pixel too narrow", 79, 25, 9, 16, false},
      {"too low", 100, 24, 8, 16, false},
      {"pixels unknown", 80, 25, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.cols, c.rows, c.cell_w, c.cell_h);
    EXPECT_EQ(p_->usable(), c.usable);
    if (!c.usable) {
      EXPECT_EQ(present(busy_screen(3), 0), 0u);
    }
  }
}

// A real encoder whose bytes also go to a test terminal of its protocol, which reads them
// back into the window's pixels (only the encoder's bytes: the test terminals know no text).
class TappedEncoder final : public ImageEncoder {
 public:
  TappedEncoder(std::unique_ptr<ImageEncoder> real, std::function<void(const std::string&)> tap)
      : real_(std::move(real)), tap_(std::move(tap)) {}
  void start(int cw, int ch, int w, int h) override { real_->start(cw, ch, w, h); }
  void align(int& x, int& y, int& w, int& h) const override { real_->align(x, y, w, h); }
  void draw(const ImagePatch& p, std::string& out) override { pass(out, [&](std::string& o) { real_->draw(p, o); }); }
  void clear(std::string& out) override { pass(out, [&](std::string& o) { real_->clear(o); }); }

 private:
  template <typename F>
  void pass(std::string& out, F say) {
    std::string bytes;
    say(bytes);
    tap_(bytes);
    out += bytes;
  }
  std::unique_ptr<ImageEncoder> real_;
  std::function<void(const std::string&)> tap_;
};

// The largest channel difference between a shown pixel and VGA colour `c`.
int distance(int32_t shown, int c) {
  if (shown < 0) return 256;
  const Rgb v = vga_rgb(c);
  const int want[3] = {v.r, v.g, v.b};
  int d = 0;
  for (int k = 0; k < 3; ++k) d = std::max(d, std::abs((shown >> (16 - 8 * k) & 0xFF) - want[k]));
  return d;
}

// Through the kitty and sixel encoders: the first picture, a changed cell and a blink
// phase, each read back from the bytes, are the raster of the screen (exactly in kitty,
// within sixel's whole percents), in a window that centres the picture off its corner.
TEST_F(GraphicsPresenterTest, RealEncodersShowTheRaster) {
  constexpr int kCols = 84, kRows = 27, kCellW = 9, kCellH = 16;
  for (const GraphicsProtocol protocol : {GraphicsProtocol::kitty, GraphicsProtocol::sixel}) {
    const bool kitty = protocol == GraphicsProtocol::kitty;
    SCOPED_TRACE(kitty ? "kitty" : "sixel");
    test_terminal::KittyTerminal kitty_terminal(kCols, kRows, kCellW, kCellH);
    test_terminal::SixelTerminal sixel_terminal(kCols, kRows, kCellW, kCellH, test_terminal::SixelRule::xterm);
    auto tap = [&](const std::string& bytes) {
      std::string error;
      const bool ok = kitty ? kitty_terminal.feed(bytes, error) : sixel_terminal.feed(bytes, error);
      ASSERT_TRUE(ok) << error;
    };
    auto shown = [&](int x, int y) { return kitty ? kitty_terminal.pixel(x, y) : sixel_terminal.pixel(x, y); };
    const WindowPixels w = window_pixels(kCols, kRows, 0, 0, 0, 0, kCellW, kCellH);
    GraphicsPresenter p(std::make_unique<TappedEncoder>(make_image_encoder(protocol), tap), *fonts(), true);
    p.resize(kCols, kRows, w);
    Screen s = busy_screen(3);
    cell_at(s, 7, 7)[1] = 0x9E;  // blinking
    const auto expect_shown = [&](int64_t now) {
      expect_picture(s, now, 1, w, [&](int x, int y, int colour) { return distance(shown(x, y), colour) <= (kitty ? 0 : 3); });
    };
    std::string out;
    p.present(s, 0, out);
    expect_shown(0);
    *cell_at(s, 40, 25) = 'Q';
    p.present(s, 0, out);
    expect_shown(0);
    p.present(s, kBlinkHalfPeriodUs, out);
    expect_shown(kBlinkHalfPeriodUs);
  }
}

}  // namespace
