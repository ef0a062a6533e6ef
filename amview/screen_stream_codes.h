// The byte codes of a ScreenStream, the run-length form of a stored screen: read by the
// viewer's decoder (screen_art.cpp), written by the art compiler (tools/art-compile) and
// read again by amview/art/preview.py, which takes the values from this file.
#pragma once

#include <cstdint>

namespace amview {

constexpr uint8_t kLastForegroundCode = 15;   // 0-15: foreground colour
constexpr uint8_t kFirstBackgroundCode = 16;  // 16-23: background colour (code - 16)
constexpr uint8_t kLastBackgroundCode = 23;
constexpr uint8_t kRowCode = 24;              // down one row from the row start
constexpr uint8_t kBlankRunCode = 25;         // 25, n: n + 1 blanks
constexpr uint8_t kCharRunCode = 26;          // 26, n, c: n + 1 copies of c
constexpr uint8_t kFirstTextCode = 27;        // 27-255: the character itself

}  // namespace amview
