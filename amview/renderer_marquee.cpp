// The key-wait marquee: "Press any Key !!!! " running right to left through a window of
// 20 cells on the bottom row, between "-=" and "=-", one step every 150 ms until a key.
#include "viewer.h"

namespace amview {
namespace {

constexpr char kMessage[] = "Press any Key !!!! ";  // characters 1-19, the last a blank
constexpr int kMessageLength = sizeof kMessage - 1;
constexpr int kRow = 25;
constexpr int kLeftPieceColumn = 26, kRightPieceColumn = 48;
constexpr int kWindowColumn = 28, kWindowCells = 20;
constexpr int kPositions = 43;  // p runs 1-43; frames 38-43 show no visible character
constexpr unsigned kFrameMs = 150;

using namespace console::colour;

// The colour of message character k: the highlight that travels with the text.
int message_colour(int k) {
  if (k == 1) return kWhite;
  if (k == 2) return kLightCyan;
  if (k == 18) return kDarkGrey;
  return kCyan;
}

// Frame p: window cell j shows message character p + j - 20, or a blue blank outside it.
void draw_frame(int p) {
  console::gotoxy(kWindowColumn, kRow);
  for (int j = 1; j <= kWindowCells; ++j) {
    int k = p + j - kWindowCells;
    if (k >= 1 && k <= kMessageLength) {
      console::textcolor(message_colour(k));
      console::putch(kMessage[k - 1]);
    } else {
      console::textcolor(kBlue);
      console::putch(' ');
    }
  }
}

}  // namespace

// Hides the cursor and animates the message until a key waits, then reads that one key
// code. A key is noticed only after a whole frame. When the keys have run out (redirected
// input at its end) no key can ever come, so the marquee stops and getch gives Escape, as
// every read at the end of input does, instead of running for ever.
void key_wait_marquee() {
  hide_cursor();
  console::textbackground(kBlack);
  console::gotoxy(kLeftPieceColumn, kRow);
  console::textcolor(kLightBlue);
  console::cputs("-=");
  console::gotoxy(kRightPieceColumn, kRow);
  console::cputs("=-");
  int p = 0;
  do {
    if (++p == kPositions + 1) p = 1;
    console::delay(kFrameMs);
    draw_frame(p);
  } while (!console::kbhit() && !console::input_ended());
  console::getch();
}

}  // namespace amview
