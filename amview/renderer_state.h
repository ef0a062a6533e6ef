// What the parts of the renderer share: the state of one file being drawn, the character
// reads of the decision tree and the write at the cursor. Internal to the renderer.
#pragma once

#include <cstdint>
#include <string>

#include "dosfs.h"

namespace amview {

constexpr int kNoChar = -1;             // a read that met a line end
constexpr int kEscapeChar = 27;
constexpr int16_t kInitialForeground = 30;  // black, not 37: see the first ESC[1m
constexpr int16_t kInitialBackground = 40;
constexpr int16_t kResetForeground = 37;    // light grey: what attribute 0 resets to
constexpr int16_t kResetBackground = 40;    // black

// One file's life in the renderer; nothing carries over to the next file.
struct RendererState {
  dosfs::TextReader file;
  std::string name;
  bool pack_member = false;  // read from a pack: a read error has a reason to tell
  int16_t sgr_attribute = 0;
  int16_t sgr_foreground = kInitialForeground;
  int16_t sgr_background = kInitialBackground;
  int16_t saved_x = 1, saved_y = 1;
};

// Takes the next character of the line into `c`. At a line end (CR, Ctrl-Z, end of data)
// it takes nothing and returns false.
bool read_char(RendererState& r, int& c);
// Writes one character at the cursor through the console (BEL, BS, LF act; CR: column 1).
void write_char(int c);
// Interprets what follows an ESC, by the decision tree (renderer_sequences.cpp).
void interpret_escape(RendererState& r);

}  // namespace amview
