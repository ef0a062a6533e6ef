// The image encoders read back: a test terminal of each protocol takes the bytes and
// shows the pixels, which must be the patches drawn (exactly in kitty, within 3 a channel
// in sixel, whose colours are whole percents), wherever the patch lies.
#include "image_encoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kitty_encoder.h"
#include "kitty_terminal.h"
#include "sixel_encoder.h"
#include "sixel_terminal.h"
#include "vga_palette.h"

using namespace console;
using test_terminal::KittyTerminal;
using test_terminal::SixelRule;
using test_terminal::SixelTerminal;

namespace {

// A window of 110 x 6 cells of 10 x 20 pixels: wider than one sixel tile.
constexpr int kCols = 110, kRows = 6, kCellW = 10, kCellH = 20;
constexpr int kWidth = kCols * kCellW, kHeight = kRows * kCellH;

// The picture before and after the change: every pixel differs between the two.
uint8_t before_at(int x, int y) { return static_cast<uint8_t>((x / 7 + y / 5) % 16); }
uint8_t after_at(int x, int y) {
  return static_cast<uint8_t>((before_at(x, y) + 1 + (x * 3 + y) % 15) % 16);
}

// The pixels of a rectangle of a picture.
struct Pixels {
  std::vector<uint8_t> px;
  ImagePatch patch;
};
Pixels pixels_of(int x, int y, int w, int h, uint8_t (*picture)(int, int)) {
  Pixels p;
  p.px.resize(static_cast<size_t>(w * h));
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) p.px[static_cast<size_t>(r * w + c)] = picture(x + c, y + r);
  p.patch = ImagePatch{x, y, w, h, p.px.data(), w};
  return p;
}

int32_t rgb_of(int c) {
  const Rgb v = vga_rgb(c);
  return test_terminal::rgb_pixel(v.r, v.g, v.b);
}

// How far a shown pixel is from VGA colour `c`: the largest channel difference.
int distance(int32_t shown, int c) {
  if (shown < 0) return 256;
  const int32_t want = rgb_of(c);
  int d = 0;
  for (int shift : {16, 8, 0}) {
    const int one = std::abs((shown >> shift & 0xFF) - (want >> shift & 0xFF));
    if (one > d) d = one;
  }
  return d;
}

// One of the three terminals, fed and read the same way.
struct Screen {
  virtual ~Screen() = default;
  virtual bool feed(const std::string& bytes, std::string& error) = 0;
  virtual int32_t pixel(int x, int y) const = 0;
};
struct KittyScreen : Screen {
  KittyTerminal t{kCols, kRows, kCellW, kCellH};
  bool feed(const std::string& b, std::string& e) override { return t.feed(b, e); }
  int32_t pixel(int x, int y) const override { return t.pixel(x, y); }
};
struct SixelScreen : Screen {
  explicit SixelScreen(SixelRule rule) : t(kCols, kRows, kCellW, kCellH, rule) {}
  SixelTerminal t;
  bool feed(const std::string& b, std::string& e) override { return t.feed(b, e); }
  int32_t pixel(int x, int y) const override { return t.pixel(x, y); }
};

enum class Kind { kitty_png, kitty_rgb_zlib, kitty_smaller, sixel_xterm, sixel_mlterm };
const char* kind_name(Kind k) {
  switch (k) {
    case Kind::kitty_png: return "kitty PNG";
    case Kind::kitty_rgb_zlib: return "kitty RGB+zlib";
    case Kind::kitty_smaller: return "kitty, the smaller";
    case Kind::sixel_xterm: return "sixel as xterm";
    case Kind::sixel_mlterm: return "sixel as mlterm";
  }
  return "";
}

struct Under {
  std::unique_ptr<ImageEncoder> encoder;
  std::unique_ptr<Screen> screen;
  int tolerance = 0;
};
Under under_test(Kind k) {
  Under u;
  if (k == Kind::kitty_png || k == Kind::kitty_rgb_zlib || k == Kind::kitty_smaller) {
    u.encoder = make_kitty_encoder(k == Kind::kitty_png        ? KittyData::png
                                   : k == Kind::kitty_rgb_zlib ? KittyData::rgb_zlib
                                                               : KittyData::smaller);
    u.screen = std::make_unique<KittyScreen>();
  } else {
    u.encoder = make_sixel_encoder();
    u.screen = std::make_unique<SixelScreen>(k == Kind::sixel_xterm ? SixelRule::xterm
                                                                    : SixelRule::mlterm);
    u.tolerance = 3;
  }
  u.encoder->start(kCellW, kCellH, kWidth, kHeight);
  return u;
}

// Draws `p` and feeds the bytes to the screen; false (a test failure) when it refuses them.
void draw_on(Under& u, const ImagePatch& p) {
  std::string bytes, error;
  u.encoder->draw(p, bytes);
  ASSERT_TRUE(u.screen->feed(bytes, error)) << error;
}

// Every window pixel shows the `after` picture inside [x, x+w) x [y, y+h), else `before`.
void expect_window(const Under& u, int x, int y, int w, int h, const std::string& what) {
  int wrong = 0;
  for (int py = 0; py < kHeight; ++py)
    for (int px = 0; px < kWidth; ++px) {
      const bool inside = px >= x && py >= y && px < x + w && py < y + h;
      const int want = inside ? after_at(px, py) : before_at(px, py);
      if (distance(u.screen->pixel(px, py), want) > u.tolerance && wrong++ < 3)
        ADD_FAILURE() << what << ": pixel " << px << "," << py << " shows "
                      << u.screen->pixel(px, py) << ", not colour " << want;
    }
  EXPECT_EQ(wrong, 0) << what;
}

struct PatchCase {
  const char* name;
  int x, y, w, h;
};

const PatchCase kPatchCases[] = {
    {"one pixel", 37, 45, 1, 1},
    {"one cell at scale 1", 90, 32, 9, 16},
    {"one cell at scale 2", 180, 64, 18, 32},
    {"off every cell and band", 13, 7, 23, 11},
    {"sixteen colours", 200, 20, 64, 40},
    {"on the last line", 300, 100, 40, 20},
    {"the last line to the right edge", 1040, 95, 60, 25},
    {"the whole window", 0, 0, kWidth, kHeight},
};

TEST(ImageEncoder, PatchesReadBackAsDrawn) {
  for (Kind k : {Kind::kitty_png, Kind::kitty_rgb_zlib, Kind::kitty_smaller, Kind::sixel_xterm,
                 Kind::sixel_mlterm})
    for (const PatchCase& c : kPatchCases) {
      const std::string what = std::string(kind_name(k)) + ", " + c.name;
      Under u = under_test(k);
      const Pixels whole = pixels_of(0, 0, kWidth, kHeight, before_at);
      draw_on(u, whole.patch);
      int x = c.x, y = c.y, w = c.w, h = c.h;
      u.encoder->align(x, y, w, h);
      EXPECT_TRUE(x <= c.x && y <= c.y && x + w >= c.x + c.w && y + h >= c.y + c.h) << what;
      const Pixels change = pixels_of(x, y, w, h, after_at);
      draw_on(u, change.patch);
      expect_window(u, x, y, w, h, what);
    }
}

TEST(ImageEncoder, SixelAlignsToWholeCellsInsideTheWindow) {
  Under u = under_test(Kind::sixel_xterm);
  int x = 1095, y = 13, w = 30, h = 9;
  u.encoder->align(x, y, w, h);
  EXPECT_EQ(x, 1090);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 10);  // the window ends inside the next cell
  EXPECT_EQ(h, 40);
}

TEST(ImageEncoder, SixelColoursAreTheNearestPercents) {
  SixelTerminal t(kCols, kRows, kCellW, kCellH, SixelRule::mlterm);
  auto enc = make_sixel_encoder();
  enc->start(kCellW, kCellH, kWidth, kHeight);
  std::vector<uint8_t> all(16);
  for (int c = 0; c < 16; ++c) all[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
  std::string bytes, error;
  enc->draw(ImagePatch{0, 0, 16, 1, all.data(), 16}, bytes);
  ASSERT_TRUE(t.feed(bytes, error)) << error;
  for (int c = 0; c < 16; ++c) EXPECT_LE(distance(t.colour_register(c), c), 3) << "colour " << c;
}

TEST(ImageEncoder, SixelOnTheLastLineLeavesTheScreenWhereItWas) {
  for (SixelRule rule : {SixelRule::xterm, SixelRule::mlterm}) {
    SixelTerminal t(kCols, kRows, kCellW, kCellH, rule);
    auto enc = make_sixel_encoder();
    enc->start(kCellW, kCellH, kWidth, kHeight);
    const Pixels whole = pixels_of(0, 0, kWidth, kHeight, before_at);
    std::string bytes, error;
    enc->draw(whole.patch, bytes);
    ASSERT_TRUE(t.feed(bytes, error)) << error;
    EXPECT_GT(t.images(), 2);  // tiles: no image over the widest xterm takes
    EXPECT_EQ(t.scrolled_up(), 0);
    EXPECT_LE(distance(t.pixel(5, 5), before_at(5, 5)), 3) << "the top line drawn again";
  }
}

// mlterm shows no new image once it keeps some 450 that are not wholly drawn over: every
// cell of the window drawn on its own must still all show.
TEST(ImageEncoder, SixelCellByCellAllShowInMlterm) {
  SixelTerminal t(kCols, kRows, kCellW, kCellH, SixelRule::mlterm);
  auto enc = make_sixel_encoder();
  enc->start(kCellW, kCellH, kWidth, kHeight);
  const Pixels whole = pixels_of(0, 0, kWidth, kHeight, before_at);
  std::string bytes, error;
  enc->draw(whole.patch, bytes);
  for (int y = 0; y < kHeight; y += kCellH)
    for (int x = 0; x < kWidth; x += kCellW) {
      const Pixels cell = pixels_of(x, y, kCellW, kCellH, after_at);
      enc->draw(cell.patch, bytes);
    }
  ASSERT_TRUE(t.feed(bytes, error)) << error;
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) wrong += distance(t.pixel(x, y), after_at(x, y)) > 3;
  EXPECT_EQ(wrong, 0);
}

TEST(ImageEncoder, KittyEditsOneImageInPlace) {
  KittyTerminal t(kCols, kRows, kCellW, kCellH);
  auto enc = make_kitty_encoder();
  enc->start(kCellW, kCellH, kWidth, kHeight);
  const Pixels whole = pixels_of(0, 0, kWidth, kHeight, before_at);
  std::string bytes, error;
  enc->draw(whole.patch, bytes);
  for (int i = 0; i < 20; ++i) {
    const Pixels cell = pixels_of(i * 9, 16, 9, 16, after_at);
    enc->draw(cell.patch, bytes);
  }
  ASSERT_TRUE(t.feed(bytes, error)) << error;
  EXPECT_EQ(t.images(), 1u);
  EXPECT_EQ(t.pixel(9 * 19 + 4, 20), rgb_of(after_at(9 * 19 + 4, 20)));
  // A new window: the old image goes, the new one takes its place.
  enc->start(kCellW, kCellH, kWidth / 2, kHeight);
  const Pixels half = pixels_of(0, 0, kWidth / 2, kHeight, after_at);
  bytes.clear();
  enc->draw(half.patch, bytes);
  ASSERT_TRUE(t.feed(bytes, error)) << error;
  EXPECT_EQ(t.images(), 1u);
  EXPECT_EQ(t.pixel(kWidth / 2 + 3, 3), test_terminal::kNoImage);
  bytes.clear();
  enc->clear(bytes);
  ASSERT_TRUE(t.feed(bytes, error)) << error;
  EXPECT_EQ(t.images(), 0u);
}

TEST(ImageEncoder, KittyLargePayloadsGoInChunks) {
  for (KittyData data : {KittyData::png, KittyData::rgb_zlib, KittyData::smaller}) {
    KittyTerminal t(kCols, kRows, kCellW, kCellH);
    auto enc = make_kitty_encoder(data);
    enc->start(kCellW, kCellH, kWidth, kHeight);
    // Noise: it does not compress, so the payload is many chunks.
    std::vector<uint8_t> noise(static_cast<size_t>(kWidth * kHeight));
    uint32_t rng = 7;
    for (auto& p : noise) p = static_cast<uint8_t>((rng = rng * 1103515245u + 12345u) >> 28);
    std::string bytes, error;
    enc->draw(ImagePatch{0, 0, kWidth, kHeight, noise.data(), kWidth}, bytes);
    ASSERT_TRUE(t.feed(bytes, error)) << error;  // it holds every chunk to the rules
    EXPECT_EQ(t.chunked_commands(), 1);
    EXPECT_EQ(t.largest_chunk(), kKittyChunkBytes);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        wrong += t.pixel(x, y) != rgb_of(noise[static_cast<size_t>(y * kWidth + x)]);
    EXPECT_EQ(wrong, 0);
  }
}

// kitty redraws after an edit that came in chunks only at its next graphics command, so
// such an edit is followed by one in a single chunk (which leaves the pixels as they are).
TEST(ImageEncoder, KittyChunkedEditIsFollowedByOneInOneChunk) {
  KittyTerminal t(kCols, kRows, kCellW, kCellH);
  auto enc = make_kitty_encoder(KittyData::png);
  enc->start(kCellW, kCellH, kWidth, kHeight);
  const Pixels whole = pixels_of(0, 0, kWidth, kHeight, before_at);
  const int band = kHeight * 2 / 5;  // not the whole image: an edit
  std::vector<uint8_t> noise(static_cast<size_t>(kWidth * band));
  uint32_t rng = 11;
  for (auto& p : noise) p = static_cast<uint8_t>((rng = rng * 1103515245u + 12345u) >> 28);
  std::string placing, editing, error;
  enc->draw(whole.patch, placing);
  enc->draw(ImagePatch{0, 0, kWidth, band, noise.data(), kWidth}, editing);
  ASSERT_EQ(editing.rfind("\x1b_Ga=f,", 0), 0u) << "sent as an edit";
  const size_t last_chunk = editing.rfind("m=0,q=2;");
  ASSERT_NE(last_chunk, std::string::npos) << "the edit did not go in chunks";
  const std::string after = editing.substr(editing.find("\x1b\\", last_chunk) + 2);
  EXPECT_EQ(after.rfind("\x1b_Ga=f,", 0), 0u) << testing::PrintToString(after.substr(0, 40));
  EXPECT_EQ(after.find("m="), std::string::npos);
  ASSERT_TRUE(t.feed(placing + editing, error)) << error;
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int32_t want = y < band ? rgb_of(noise[static_cast<size_t>(y * kWidth + x)]) : rgb_of(before_at(x, y));
      wrong += t.pixel(x, y) != want;
    }
  EXPECT_EQ(wrong, 0);
}

// A patch of the whole image goes as the image anew (kitty 0.26 lost whole-image edits),
// any smaller one as an edit; the terminal shows the same either way.
TEST(ImageEncoder, KittyLargePatchIsSentAsTheImageAnew) {
  const struct {
    int x, y, w, h;
    bool anew;
  } cases[] = {
      {0, 0, kWidth, kHeight, true},
      {0, 0, kWidth, kHeight - 1, false},
      {0, kHeight / 4, kWidth, kHeight / 4, false},
      {kCellW, kCellH, kCellW * 2, kCellH, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    KittyTerminal t(kCols, kRows, kCellW, kCellH);
    auto enc = make_kitty_encoder(KittyData::png);
    enc->start(kCellW, kCellH, kWidth, kHeight);
    std::string bytes, patch, error;
    enc->draw(pixels_of(0, 0, kWidth, kHeight, before_at).patch, bytes);
    const Pixels after = pixels_of(c.x, c.y, c.w, c.h, after_at);
    enc->draw(after.patch, patch);
    EXPECT_EQ(patch.find("a=T,") != std::string::npos, c.anew);
    EXPECT_EQ(patch.find("a=f,") != std::string::npos, !c.anew);
    ASSERT_TRUE(t.feed(bytes + patch, error)) << error;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool in = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        wrong += t.pixel(x, y) != rgb_of(in ? after_at(x, y) : before_at(x, y));
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ImageEncoder, SixelClearErasesThePictures) {
  SixelTerminal t(kCols, kRows, kCellW, kCellH, SixelRule::xterm);
  auto enc = make_sixel_encoder();
  enc->start(kCellW, kCellH, kWidth, kHeight);
  const Pixels cell = pixels_of(10, 20, 10, 20, after_at);
  std::string bytes, error;
  enc->draw(cell.patch, bytes);
  enc->clear(bytes);
  ASSERT_TRUE(t.feed(bytes, error)) << error;
  EXPECT_EQ(t.pixel(15, 25), test_terminal::kNothing);
}

TEST(ImageEncoder, TextHasNoEncoder) {
  EXPECT_EQ(make_image_encoder(GraphicsProtocol::text), nullptr);
  EXPECT_NE(make_image_encoder(GraphicsProtocol::kitty), nullptr);
  EXPECT_NE(make_image_encoder(GraphicsProtocol::sixel), nullptr);
}

}  // namespace
