// A test's sixel terminal: the window's pixels as a terminal draws the sixel images, cursor
// moves (CUP), scrolls (SD, and the scroll an image makes at the last line) and erases (ED)
// it is sent, so a test reads back what the bytes put on screen. Where an image leaves
// the cursor, and when it scrolls, follows one of the two terminals measured: xterm 379
// (-ti vt340) scrolls when a band starts while the image already reaches the last line and
// leaves the cursor on the image's last line; mlterm 3.9 leaves the cursor on the line
// below the image, scrolling when that is past the last; it keeps every image that is not
// wholly drawn over, and once it keeps some 450 it shows no new one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "vga_palette.h"

namespace test_terminal {

enum class SixelRule { xterm, mlterm };

constexpr int32_t kNothing = -1;  // a pixel no image has drawn (or scrolled in, or erased)
constexpr int kMltermImagesKept = 450;

inline int32_t rgb_pixel(int r, int g, int b) { return r << 16 | g << 8 | b; }

class SixelTerminal {
 public:
  SixelTerminal(int cols, int rows, int cell_w, int cell_h, SixelRule rule)
      : cols_(cols), rows_(rows), cw_(cell_w), ch_(cell_h), rule_(rule),
        px_(static_cast<size_t>(cols * cell_w * rows * cell_h), kNothing),
        owner_(static_cast<size_t>(cols * rows), 0) {}

  // Takes `bytes`; false with `error` at the first thing this terminal does not know.
  bool feed(const std::string& bytes, std::string& error) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) return fail(error, "stray byte", i);
      if (bytes[i + 1] == '[') {
        if (!control(bytes, i, error)) return false;
      } else if (bytes[i + 1] == 'P') {
        if (!sixel(bytes, i, error)) return false;
      } else {
        return fail(error, "unknown escape", i);
      }
    }
    return true;
  }

  int32_t pixel(int x, int y) const { return px_[static_cast<size_t>(y * width() + x)]; }
  int width() const { return cols_ * cw_; }
  int height() const { return rows_ * ch_; }
  int scrolled_up() const { return scrolled_up_; }
  int images() const { return images_; }
  // The colour register `n` as last defined, 0-255 a channel.
  int32_t colour_register(int n) const { return registers_[n & 255]; }

 private:
  static bool fail(std::string& error, const char* what, size_t at) {
    error = std::string(what) + " at byte " + std::to_string(at);
    return false;
  }

  // CSI: CUP (H), SD (T) and ED 2 (J).
  bool control(const std::string& b, size_t& i, std::string& error) {
    size_t j = i + 2;
    std::vector<int> params(1, 0);
    for (; j < b.size() && (isdigit(static_cast<unsigned char>(b[j])) || b[j] == ';'); ++j) {
      if (b[j] == ';') params.push_back(0);
      else params.back() = params.back() * 10 + (b[j] - '0');
    }
    if (j >= b.size()) return fail(error, "cut CSI", i);
    const char final = b[j];
    if (final == 'H') {
      row_ = (params[0] ? params[0] : 1) - 1;
      col_ = (params.size() > 1 && params[1] ? params[1] : 1) - 1;
      if (row_ >= rows_ || col_ >= cols_) return fail(error, "cursor outside", i);
    } else if (final == 'T') {
      for (int n = params[0] ? params[0] : 1; n > 0; --n) scroll(-1);
    } else if (final == 'J' && params[0] == 2) {
      px_.assign(px_.size(), kNothing);
      owner_.assign(owner_.size(), 0);
    } else {
      return fail(error, "unknown CSI", i);
    }
    i = j + 1;
    return true;
  }

  // Moves the screen up one line (`dir` 1) or down (-1); the line scrolled in is empty.
  void scroll(int dir) {
    const size_t line = static_cast<size_t>(width() * ch_), cells = static_cast<size_t>(cols_);
    if (dir > 0) {
      owner_.erase(owner_.begin(), owner_.begin() + static_cast<ptrdiff_t>(cells));
      owner_.insert(owner_.end(), cells, 0);
    } else {
      owner_.erase(owner_.end() - static_cast<ptrdiff_t>(cells), owner_.end());
      owner_.insert(owner_.begin(), cells, 0);
    }
    if (dir > 0) {
      px_.erase(px_.begin(), px_.begin() + static_cast<ptrdiff_t>(line));
      px_.insert(px_.end(), line, kNothing);
      ++scrolled_up_;
    } else {
      px_.erase(px_.end() - static_cast<ptrdiff_t>(line), px_.end());
      px_.insert(px_.begin(), line, kNothing);
      --scrolled_up_;
    }
  }

  void put(int x, int y, int32_t c) {
    if (x >= 0 && y >= 0 && x < width() && y < height()) px_[static_cast<size_t>(y * width() + x)] = c;
  }

  static int channel(int percent) { return (percent * 255 + 50) / 100; }

  // Reads the number at `j` (none: -1).
  static int number(const std::string& b, size_t& j) {
    if (j >= b.size() || !isdigit(static_cast<unsigned char>(b[j]))) return -1;
    int n = 0;
    while (j < b.size() && isdigit(static_cast<unsigned char>(b[j]))) n = n * 10 + (b[j++] - '0');
    return n;
  }

  bool sixel(const std::string& b, size_t& i, std::string& error) {
    const size_t end = b.find("\x1b\\", i);
    if (end == std::string::npos) return fail(error, "unended DCS", i);
    size_t j = i + 2;
    std::vector<int> params;
    while (j < end && b[j] != 'q') {
      params.push_back(number(b, j));
      if (b[j] == ';') ++j;
      else if (b[j] != 'q') return fail(error, "bad DCS parameters", j);
    }
    if (params.size() < 2 || params[1] != 1) return fail(error, "sixel without P2=1", i);
    ++j;
    ++images_;
    if (rule_ == SixelRule::mlterm && images_kept() >= kMltermImagesKept) {
      i = end + 2;  // shown nowhere
      return true;
    }
    if (!sixel_data(b, j, end, error)) return false;
    i = end + 2;
    return true;
  }

  bool sixel_data(const std::string& b, size_t j, size_t end, std::string& error) {
    const int charrow = row_;
    int origin_y = row_ * ch_, rows_scrolled = 0;
    const int origin_x = col_ * cw_;
    int band = 0, x = 0, colour = 0, declared_w = 0, declared_h = 0, drawn_h = 0;
    while (j < end) {
      const char c = b[j];
      if (c == '"') {
        ++j;
        int params[4] = {};
        for (int k = 0; k < 4; ++k) {
          params[k] = number(b, j);
          if (k < 3 && (j >= end || b[j++] != ';')) return fail(error, "bad raster attributes", j);
        }
        if (params[0] != 1 || params[1] != 1) return fail(error, "pixels not square", j);
        declared_w = params[2], declared_h = params[3];
      } else if (c == '#') {
        ++j;
        colour = number(b, j);
        if (j < end && b[j] == ';') {
          int v[4];
          for (int k = 0; k < 4; ++k) {
            ++j;
            v[k] = number(b, j);
          }
          if (v[0] != 2 || v[1] > 100 || v[2] > 100 || v[3] > 100) return fail(error, "bad colour", j);
          registers_[colour & 255] = rgb_pixel(channel(v[1]), channel(v[2]), channel(v[3]));
        }
      } else if (c == '$') {
        x = 0, ++j;
      } else if (c == '-') {
        if (rule_ == SixelRule::xterm)
          while (charrow - rows_scrolled + (band * 6 + 6 + ch_ - 1) / ch_ > rows_ - 1)
            scroll(1), ++rows_scrolled, origin_y -= ch_;
        x = 0, ++band, ++j;
      } else if (c == '!' || (c >= '?' && c <= '~')) {
        int n = 1;
        if (c == '!') {
          ++j;
          n = number(b, j);
          if (n < 1 || j >= end) return fail(error, "bad repeat", j);
        }
        const int bits = b[j++] - '?';
        for (int k = 0; k < n; ++k, ++x)
          for (int r = 0; r < 6; ++r)
            if (bits >> r & 1) {
              put(origin_x + x, origin_y + band * 6 + r, registers_[colour & 255]);
              if (band * 6 + r + 1 > drawn_h) drawn_h = band * 6 + r + 1;
            }
      } else {
        return fail(error, "unknown sixel byte", j);
      }
    }
    own_cells(charrow - rows_scrolled, declared_w, declared_h > drawn_h ? declared_h : drawn_h);
    cursor_after(charrow - rows_scrolled, declared_h > drawn_h ? declared_h : drawn_h);
    return true;
  }

  // The images some cell still shows.
  int images_kept() const {
    std::vector<int> ids(owner_);
    std::sort(ids.begin(), ids.end());
    return static_cast<int>(std::unique(ids.begin(), ids.end()) - ids.begin()) - (ids[0] == 0);
  }

  // The cells an image `w` x `h` at line `top` covers show it now.
  void own_cells(int top, int w, int h) {
    for (int r = top; r < top + (h + ch_ - 1) / ch_ && r < rows_; ++r)
      for (int c = col_; c < col_ + (w + cw_ - 1) / cw_ && c < cols_; ++c)
        if (r >= 0) owner_[static_cast<size_t>(r * cols_ + c)] = images_;
  }

  // Where the terminal puts the cursor after an image `h` rows high at line `top`.
  void cursor_after(int top, int h) {
    int row = top + (h + ch_ - 1) / ch_ - (rule_ == SixelRule::xterm ? 1 : 0);
    while (row > rows_ - 1) scroll(1), --row;
    row_ = row;
  }

  int cols_, rows_, cw_, ch_;
  SixelRule rule_;
  std::vector<int32_t> px_;
  std::vector<int> owner_;  // the image each cell shows (its number from 1), 0 for none
  int32_t registers_[256] = {};
  int row_ = 0, col_ = 0;
  int scrolled_up_ = 0, images_ = 0;
};

}  // namespace test_terminal
