// A test's kitty graphics terminal: it takes the graphics commands an encoder sends
// (chunked transmissions, a=T placed at the cursor with X/Y offsets, a=f edits of the
// root frame, a=d deletes), decodes their data (base64; f=24 through zlib, f=100 through
// libpng) and shows the placed images, so a test reads back what the bytes put on screen.
// It holds the encoder to the protocol's rules: chunks of at most 4096 bytes, later
// chunks with only m and q, q=2 on everything, C=1 on placements.
#pragma once

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test_terminal {

// Pixels are packed as 0xRRGGBB and so are not negative, which leaves -1 free to mean no image.
constexpr int32_t kNoImage = -1;

// Appends to `out` without clearing it, and on failure the groups decoded so far stay there.
// Unpadded input is refused by its length.
inline bool base64_decode(const std::string& in, std::string& out) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (in.size() % 4) return false;
  for (size_t i = 0; i < in.size(); i += 4) {
    uint32_t g = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = in[i + k];
      const size_t v = alphabet.find(c);
      // Once a group has a '=', only further '=' may follow in it.
      if (c == '=') ++pad;
      else if (v == std::string::npos || pad) return false;
      g = g << 6 | (c == '=' ? 0 : static_cast<uint32_t>(v));
    }
    // Each '=' drops one byte from the end of the group: "QUI=" gives g = 0x414200 and one pad, so
    // 0x41 and 0x42 come out and the last byte does not.
    out += static_cast<char>(g >> 16);
    if (pad < 2) out += static_cast<char>(g >> 8 & 0xFF);
    if (pad < 1) out += static_cast<char>(g & 0xFF);
  }
  return true;
}

struct KittyImage {
  int w = 0, h = 0;
  std::vector<int32_t> rgb;
  int x = 0, y = 0;  // where it is placed, window pixels
};

class KittyTerminal {
 public:
  KittyTerminal(int cols, int rows, int cell_w, int cell_h)
      : cols_(cols), rows_(rows), cw_(cell_w), ch_(cell_h) {}

  // Takes whole escape sequences only, so one cut between two calls fails. A chunked transfer may
  // span calls, as its state is in the members. What came before an error has already taken
  // effect.
  bool feed(const std::string& bytes, std::string& error) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes.compare(i, 2, "\x1b[") == 0) {
        if (!cursor(bytes, i, error)) return false;
      } else if (bytes.compare(i, 3, "\x1b_G") == 0) {
        const size_t end = bytes.find("\x1b\\", i);
        if (end == std::string::npos) return fail(error, "unended APC", i);
        if (!chunk(bytes.substr(i + 3, end - i - 3), error)) return false;
        i = end + 2;
      } else {
        return fail(error, "stray byte", i);
      }
    }
    return true;
  }

  // The pixel the window shows at (x, y): the images' (the last placed on top), else none.
  int32_t pixel(int x, int y) const {
    int32_t shown = kNoImage;
    for (const auto& [id, im] : images_)
      if (x >= im.x && y >= im.y && x < im.x + im.w && y < im.y + im.h)
        shown = im.rgb[static_cast<size_t>((y - im.y) * im.w + (x - im.x))];
    return shown;
  }
  size_t images() const { return images_.size(); }
  size_t largest_chunk() const { return largest_chunk_; }
  int chunked_commands() const { return chunked_; }

 private:
  // Errors found inside a command's body leave `at` at 0; only feed and cursor give a byte
  // position.
  static bool fail(std::string& error, const std::string& what, size_t at = 0) {
    error = what + " (at " + std::to_string(at) + ")";
    return false;
  }

  bool cursor(const std::string& b, size_t& i, std::string& error) {
    int row = 0, col = 0;
    char final = 0;
    // All three fields must be read, so the short form without numbers is refused too. The bounds
    // below are 1-based as sent, while row_ and col_ count from 0.
    if (sscanf(b.c_str() + i, "\x1b[%d;%d%c", &row, &col, &final) != 3 || final != 'H')
      return fail(error, "unknown CSI", i);
    if (row < 1 || col < 1 || row > rows_ || col > cols_) return fail(error, "cursor outside", i);
    row_ = row - 1, col_ = col - 1;
    i = b.find('H', i) + 1;
    return true;
  }

  // Splits "a=T,f=24" into a -> "T" and f -> "24". A key without '=' gets an empty value, and of a
  // repeated key the last value stays.
  static std::map<std::string, std::string> keys_of(const std::string& control) {
    std::map<std::string, std::string> keys;
    size_t at = 0;
    while (at < control.size()) {
      size_t comma = control.find(',', at);
      if (comma == std::string::npos) comma = control.size();
      const std::string kv = control.substr(at, comma - at);
      const size_t eq = kv.find('=');
      keys[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
      at = comma + 1;
    }
    return keys;
  }

  // For keys with numeric values only, as std::stoi throws on text that is no number; the letter
  // keys a, d and o are read as strings.
  static int num(const std::map<std::string, std::string>& k, const char* key, int dflt = 0) {
    const auto it = k.find(key);
    return it == k.end() ? dflt : std::stoi(it->second);
  }

  // Checks one APC body and joins chunks until one comes without m=1. Only then does command see
  // the data, under the first chunk's keys. A body without ';' is all control and has an empty
  // payload.
  bool chunk(const std::string& body, std::string& error) {
    const size_t semi = body.find(';');
    const std::string control = body.substr(0, semi);
    const std::string payload = semi == std::string::npos ? "" : body.substr(semi + 1);
    auto keys = keys_of(control);
    if (payload.size() > 4096) return fail(error, "chunk over 4096 bytes");
    if (payload.size() > largest_chunk_) largest_chunk_ = payload.size();
    const bool more = num(keys, "m") == 1;
    if (more && payload.size() % 4) return fail(error, "chunk not whole base64 groups");
    // While a transfer is open, any other command fails here, since its keys go beyond m and q.
    if (in_transfer_) {
      for (const auto& [k, v] : keys)
        if (k != "m" && k != "q") return fail(error, "a later chunk with key " + k);
      data_ += payload;
      if (more) return true;
      in_transfer_ = false;
      // Counts transfers of two or more chunks, before it is known whether the command itself is
      // accepted.
      ++chunked_;
      return command(pending_, data_, error);
    }
    if (more) {
      in_transfer_ = true, pending_ = keys, data_ = payload;
      return true;
    }
    return command(keys, payload, error);
  }

  // Carries out one complete command. Deletes are handled before decode because they bring no
  // image data; a missing `a` counts as "t", which is refused further down.
  bool command(const std::map<std::string, std::string>& k, const std::string& payload,
               std::string& error) {
    if (num(k, "q") != 2) return fail(error, "a command without q=2");
    const std::string a = k.count("a") ? k.at("a") : "t";
    const int id = num(k, "i");
    if (a == "d") {
      if (k.count("d") == 0 || k.at("d") != "I") return fail(error, "a delete not by id");
      images_.erase(id);
      return true;
    }
    KittyImage data;
    if (!decode(k, payload, data, error)) return false;
    if (a == "T") {
      if (num(k, "C") != 1) return fail(error, "a placement that moves the cursor");
      // With 8x16 cells, a cursor sent as row 3, column 5 and offsets X=3, Y=5, the image lands at
      // x = 4*8+3 = 35, y = 2*16+5 = 37.
      data.x = col_ * cw_ + num(k, "X"), data.y = row_ * ch_ + num(k, "Y");
      if (num(k, "X") >= cw_ || num(k, "Y") >= ch_) return fail(error, "offset past the cell");
      // An id already in use gets the new image and place in full.
      images_[id] = data;
      return true;
    }
    // In an a=f command X is no offset: X=1 replaces the pixels instead of blending them, as the
    // plain copy below does.
    if (a != "f" || num(k, "r") != 1 || num(k, "X") != 1) return fail(error, "unknown command " + a);
    auto it = images_.find(id);
    if (it == images_.end()) return fail(error, "an edit of no image");
    KittyImage& im = it->second;
    const int x0 = num(k, "x"), y0 = num(k, "y");
    // The edit has to fit wholly inside the image, as the copy below indexes rgb without further
    // checks.
    if (x0 < 0 || y0 < 0 || x0 + data.w > im.w || y0 + data.h > im.h) return fail(error, "edit outside");
    for (int y = 0; y < data.h; ++y)
      for (int x = 0; x < data.w; ++x)
        im.rgb[static_cast<size_t>((y0 + y) * im.w + x0 + x)] = data.rgb[static_cast<size_t>(y * data.w + x)];
    return true;
  }

  static bool decode(const std::map<std::string, std::string>& k, const std::string& payload,
                     KittyImage& im, std::string& error) {
    std::string raw;
    if (!base64_decode(payload, raw)) return fail(error, "bad base64");
    // Without f the protocol means 32-bit RGBA, which this terminal refuses like any format other
    // than 24 and 100.
    const int f = num(k, "f", 32);
    if (f == 100) return png_decode(raw, im, error);
    if (f != 24 || !k.count("o") || k.at("o") != "z") return fail(error, "unknown format");
    im.w = num(k, "s"), im.h = num(k, "v");
    std::vector<uint8_t> rgb(static_cast<size_t>(im.w * im.h * 3));
    // In: the room in the buffer; out: the bytes unpacked. Data too long for s x v fails in
    // uncompress, data too short shows in n.
    uLongf n = static_cast<uLongf>(rgb.size());
    if (uncompress(rgb.data(), &n, reinterpret_cast<const Bytef*>(raw.data()), raw.size()) != Z_OK ||
        n != rgb.size())
      return fail(error, "bad zlib data");
    for (size_t i = 0; i < rgb.size(); i += 3) im.rgb.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return true;
  }

  static bool png_decode(const std::string& raw, KittyImage& im, std::string& error) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, raw.data(), raw.size())) return fail(error, "bad PNG");
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. libpng then converts to three bytes a pixel.
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return fail(error, "bad PNG data");
    // The size comes from the PNG itself; s and v are not looked at.
    im.w = static_cast<int>(img.width), im.h = static_cast<int>(img.height);
    for (size_t i = 0; i < rgb.size(); i += 3) im.rgb.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return true;
  }

  int cols_, rows_, cw_, ch_;
  // The cursor cell, counted from 0. Only cursor moves it; placements leave it, in keeping with
  // the C=1 they must carry.
  int row_ = 0, col_ = 0;
  std::map<int, KittyImage> images_;
  bool in_transfer_ = false;
  // The first chunk's keys, used for the whole transfer; data_ gathers the payloads, still in
  // base64.
  std::map<std::string, std::string> pending_;
  std::string data_;
  // Measured in base64 characters, after the limit check, so it does not pass 4096.
  size_t largest_chunk_ = 0;
  int chunked_ = 0;
};

}  // namespace test_terminal
