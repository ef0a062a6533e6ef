// Whether the terminal draws images, and how: the kitty graphics protocol or sixel. The
// terminal is asked once, when it is taken: the kitty graphics query, its window and cell
// sizes in pixels, and the primary device attributes last (every terminal answers those,
// and answers in order, so their answer ends the wait). AM_GRAPHICS overrides
// (auto, kitty, sixel, text); inside tmux or screen the answer would be the multiplexer's,
// not the terminal's, so there it is text unless forced.
#pragma once

#include <string>

namespace console {

enum class GraphicsProtocol { text, kitty, sixel };

// The longest wait for the terminal's answers before it is taken to draw text only.
constexpr int kGraphicsProbeTimeoutMs = 200;

// What the environment asks for before the terminal is asked anything.
struct GraphicsWish {
  bool ask = false;  // query the terminal (auto outside a multiplexer, or forced)
  bool forced = false;
  GraphicsProtocol protocol = GraphicsProtocol::text;  // the one forced
};

// `am_graphics`, `term`, `tmux` and `sty` are the environment's AM_GRAPHICS, TERM, TMUX and
// STY (each may be null). AM_GRAPHICS is read without regard to case; unset, empty or any
// value but kitty, sixel and text is auto, silently (the programs have no place for a
// message before they take the screen). A multiplexer: TMUX or STY set and not empty, or
// TERM starting with tmux or screen. TERM unset, empty or dumb: nothing is asked and
// nothing forced, so it is text.
GraphicsWish graphics_wish(const char* am_graphics, const char* term, const char* tmux,
                           const char* sty);
GraphicsWish graphics_wish_from_env();

// The terminal's answers; zero where it gave none.
struct GraphicsAnswers {
  bool answered = false;  // the device attributes came back within the time
  bool kitty = false;     // the kitty graphics query was answered OK
  bool sixel = false;     // a 4 among the device attributes
  int text_px_w = 0, text_px_h = 0;  // CSI 14 t: the text area in pixels
  int cell_px_w = 0, cell_px_h = 0;  // CSI 16 t: one character cell in pixels
};

// Sends the queries to terminal `fd` (already in raw mode, this job's) in one write and
// reads its answers until the device attributes have come, for at most `timeout_ms`; a
// failed write, the end of the input or a read error ends it at once. Every byte of an
// answer is consumed; bytes that belong to none (keys typed meanwhile) are appended to
// `typed`, in order, for the key decoder, and so is the start of an answer cut off by the
// time (the decoder swallows it with its rest when that follows at once).
GraphicsAnswers graphics_probe(int fd, int timeout_ms, std::string& typed);

// The protocol to draw with: the forced one, else kitty when answered, else sixel, else text.
GraphicsProtocol graphics_choose(const GraphicsWish& wish, const GraphicsAnswers& answers);

}  // namespace console
