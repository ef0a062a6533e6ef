// The kitty graphics protocol (kitty 0.26 and later): the window's image goes up with
// a=T at the terminal cell of its top-left (X and Y the pixel offset inside that cell),
// q=2 so the terminal never answers (its answers would reach the key decoder), C=1 so the
// cursor stays. Later patches edit the image's root frame (a=f,r=1), which redraws its
// placement: the terminal's memory stays one image. A patch outside that image starts a
// new one in its place.
#include "kitty_encoder.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "base64.h"
#include "indexed_png.h"
#include "vga_palette.h"

namespace console {
namespace {

const char kApcStart[] = "\x1b_G";
const char kStringEnd[] = "\x1b\\";

constexpr int kZlibLevel = Z_DEFAULT_COMPRESSION;
// Below this many pixels a patch is made both ways and the shorter sent: the PNG's own
// chunks (some 70 bytes) outweigh what its palette saves on a cell or two.
constexpr int kBothFormsPixels = 64 * 64;

// `p` as RGB bytes through zlib; false when zlib fails.
bool rgb_zlib_append(const ImagePatch& p, std::string& out) {
  std::vector<uint8_t> rgb(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
  uint8_t* o = rgb.data();
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = p.pixels + static_cast<ptrdiff_t>(y) * p.stride;
    for (int x = 0; x < p.width; ++x) {
      const Rgb c = vga_rgb(row[x] & 0x0F);
      *o++ = c.r, *o++ = c.g, *o++ = c.b;
    }
  }
  uLongf n = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<uint8_t> packed(n);
  if (compress2(packed.data(), &n, rgb.data(), static_cast<uLong>(rgb.size()), kZlibLevel) != Z_OK)
    return false;
  base64_append(packed.data(), n, out);
  return true;
}

// The keys and base64 payload that carry `p` in form `data`; false when it cannot be made.
bool patch_data(const ImagePatch& p, KittyData data, std::string& keys, std::string& payload) {
  if (data == KittyData::smaller) {
    if (!patch_data(p, KittyData::png, keys, payload)) return false;
    if (p.width * p.height > kBothFormsPixels) return true;
    std::string rgb_keys, rgb_payload;
    if (patch_data(p, KittyData::rgb_zlib, rgb_keys, rgb_payload) &&
        rgb_keys.size() + rgb_payload.size() < keys.size() + payload.size())
      keys.swap(rgb_keys), payload.swap(rgb_payload);
    return true;
  }
  if (data == KittyData::png) {
    std::string png;
    if (!indexed_png_append(p, png)) return false;
    base64_append(reinterpret_cast<const uint8_t*>(png.data()), png.size(), payload);
    keys = "f=100";
    return true;
  }
  if (!rgb_zlib_append(p, payload)) return false;
  keys = "f=24,o=z,s=" + std::to_string(p.width) + ",v=" + std::to_string(p.height);
  return true;
}

class KittyEncoder final : public ImageEncoder {
 public:
  explicit KittyEncoder(KittyData data) : data_(data) {}

  void start(int cell_px_w, int cell_px_h, int window_px_w, int window_px_h) override {
    cell_w_ = cell_px_w > 0 ? cell_px_w : 1;
    cell_h_ = cell_px_h > 0 ? cell_px_h : 1;
    window_w_ = window_px_w, window_h_ = window_px_h;
    placed_ = false;
  }

  // The kitty protocol places any rectangle: only the window clips it.
  void align(int& x, int& y, int& w, int& h) const override {
    clip_to(x, w, window_w_);
    clip_to(y, h, window_h_);
  }

  void draw(const ImagePatch& p, std::string& out) override {
    if (p.width <= 0 || p.height <= 0 || !p.pixels) return;
    std::string keys, payload;
    if (!patch_data(p, data_, keys, payload)) return;
    if (placed_ && inside_image(p) && !whole_image(p)) {
      kitty_command_append(edit_control(p, keys), payload, out);
      if (payload.size() > kKittyChunkBytes) redraw_after_chunks(p, out);
      return;
    }
    delete_image(out);  // after start() the terminal may still hold the last window's
    place(p, keys, payload, out);
  }

  void clear(std::string& out) override {
    delete_image(out);
    placed_ = false;
  }

 private:
  static void clip_to(int& at, int& len, int limit) {
    if (at < 0) len += at, at = 0;
    if (at + len > limit) len = limit - at;
    if (len < 0) len = 0;
  }

  // An edit of the image's root frame at the patch's place.
  std::string edit_control(const ImagePatch& p, const std::string& keys) const {
    return "a=f,r=1,i=" + std::to_string(kKittyImageId) + ",x=" + std::to_string(p.x - image_x_) +
           ",y=" + std::to_string(p.y - image_y_) + ",X=1,q=2," + keys;
  }

  // kitty (0.26) takes a frame edit that came in chunks into the image but does not redraw
  // the window until its next graphics command: that command is an edit in one chunk of
  // the patch's first pixel, as it now is.
  void redraw_after_chunks(const ImagePatch& p, std::string& out) const {
    ImagePatch first = p;
    first.width = first.height = 1;
    std::string keys, payload;
    if (patch_data(first, data_, keys, payload)) kitty_command_append(edit_control(first, keys), payload, out);
  }

  // kitty (0.26) under a stream of edits lost a frame edit of the whole image (the screen
  // before it came back): a patch of the whole image is sent as the image anew instead,
  // which costs the same.
  bool whole_image(const ImagePatch& p) const {
    return p.x == image_x_ && p.y == image_y_ && p.width == image_w_ && p.height == image_h_;
  }

  bool inside_image(const ImagePatch& p) const {
    return p.x >= image_x_ && p.y >= image_y_ && p.x + p.width <= image_x_ + image_w_ &&
           p.y + p.height <= image_y_ + image_h_;
  }

  // The cursor to the cell of the patch's top-left, then the image with its offset there.
  void place(const ImagePatch& p, const std::string& keys, const std::string& payload,
             std::string& out) {
    out += "\x1b[" + std::to_string(p.y / cell_h_ + 1) + ";" + std::to_string(p.x / cell_w_ + 1) +
           "H";
    std::string control = "a=T,i=" + std::to_string(kKittyImageId) + ",q=2,C=1," + keys;
    if (p.x % cell_w_) control += ",X=" + std::to_string(p.x % cell_w_);
    if (p.y % cell_h_) control += ",Y=" + std::to_string(p.y % cell_h_);
    kitty_command_append(control, payload, out);
    placed_ = true;
    image_x_ = p.x, image_y_ = p.y, image_w_ = p.width, image_h_ = p.height;
  }

  // d=I: the image, its placements and its data, and nothing that is not ours.
  static void delete_image(std::string& out) {
    out += kApcStart;
    out += "a=d,d=I,i=" + std::to_string(kKittyImageId) + ",q=2";
    out += kStringEnd;
  }

  KittyData data_;
  int cell_w_ = 1, cell_h_ = 1, window_w_ = 0, window_h_ = 0;
  bool placed_ = false;
  int image_x_ = 0, image_y_ = 0, image_w_ = 0, image_h_ = 0;
};

}  // namespace

void kitty_command_append(const std::string& control, const std::string& payload,
                          std::string& out) {
  size_t at = 0;
  do {
    const size_t n = payload.size() - at < kKittyChunkBytes ? payload.size() - at : kKittyChunkBytes;
    const bool more = at + n < payload.size();
    out += kApcStart;
    if (at == 0) {
      out += control;
      if (more) out += ",m=1";
    } else {
      out += more ? "m=1,q=2" : "m=0,q=2";
    }
    out += ';';
    out.append(payload, at, n);
    out += kStringEnd;
    at += n;
  } while (at < payload.size());
}

std::unique_ptr<ImageEncoder> make_kitty_encoder(KittyData data) {
  return std::make_unique<KittyEncoder>(data);
}

}  // namespace console
