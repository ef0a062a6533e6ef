// Terminal input bytes to PC keys. Fed bytes and told the time by its caller, so a lone
// Esc is told from the start of a sequence by time alone: a prefix that could still grow
// into a known sequence waits until no byte has extended it for the Escape timeout.
//
// Understands what xterm, VTE, rxvt, the Linux console, tmux and screen send: CSI and SS3
// cursor keys, the CSI-tilde editing and function keys, the Linux console's ESC [ [ A-E,
// xterm modifier parameters, rxvt's ^ $ @ finals, Alt as an ESC prefix, the key strings
// of the terminal's own terminfo entry (cons25's function keys, sun's, ansi's Insert ...)
// where it is given them, and UTF-8 text, which maps back to code page 437 (see
// key_of_character). Bytes that are not UTF-8 (a Latin-1 terminal's é) are '?', decided as
// soon as the next byte cannot continue them, or by the Escape timeout when none comes. A
// sequence it cannot read as a key still comes out, as a keyless event: the keyboard was
// used. The terminal's answers to the console's questions (terminal_answers.h) that come
// after their wait are no keyboard event at all and are swallowed whole; ESC _ that does not
// go on, at once, into a whole command string is Alt+_.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conio.h"

namespace console {

constexpr int64_t kDefaultEscapeTimeoutUs = 25000;
constexpr int64_t kMaxEscapeTimeoutUs = 10000000;

// The Escape timeout for an ESCDELAY value in milliseconds, as curses reads it; the default
// when `escdelay` is null, empty or not a number from 0 to 10000.
int64_t escape_timeout_for(const char* escdelay);
// The same for this process's ESCDELAY.
int64_t escape_timeout_from_env();

// The key a character of typed text gives, for both decoders: ASCII as it is (a CR, ESC or
// BS byte is the key it names); anything above it its code page 437 code, or '?' when the
// code page lacks it or gives it a control code below 32 (U+266A is 13, U+2190 is 27):
// a character is text, never Enter, Esc or Backspace. U+2302 keeps its 127, which no key
// acts on (the DEL byte a terminal sends is Backspace, 8, before it gets here).
uint8_t key_of_character(char32_t cp);

// A key string of the terminal's terminfo entry and the PC scan code of its key without
// modifiers (one of F1-F12, Home, End, PgUp, PgDn, Ins, Del and the arrows).
struct TerminalKeyString {
  std::string bytes;
  uint8_t scan;
};
using TerminalKeyTable = std::vector<TerminalKeyString>;

// Keys decoded and not yet taken, in order; shared by both decoders.
class DecodedKeys {
 public:
  void push(const KeyEvent& key) {
    // All taken: start the storage again, or a reader that takes one key and refills the
    // queue at once would grow it for as long as the input runs.
    if (next_ >= keys_.size()) keys_.clear(), next_ = 0;
    keys_.push_back(key);
  }
  // Takes the next key; false when none is waiting.
  bool take(KeyEvent& key) {
    if (next_ >= keys_.size()) return false;
    key = keys_[next_++];
    return true;
  }
  bool waiting() const { return next_ < keys_.size(); }

 private:
  std::vector<KeyEvent> keys_;
  size_t next_ = 0;
};

class KeyDecoder {
 public:
  // `keys`: the terminal's own key strings, read before the built-in sequences, so they
  // win where the two disagree. Strings of one byte, or that do not start with ESC, are
  // left out: those bytes are control keys (Backspace, Enter, Tab) to the built-in table.
  explicit KeyDecoder(int64_t escape_timeout_us = kDefaultEscapeTimeoutUs,
                      const TerminalKeyTable& keys = {});

  // Takes bytes that arrived at `now_us`. Never resolves a pending prefix by time: bytes
  // that arrive complete it, whenever they come; only tick() gives up on it.
  void feed(const uint8_t* bytes, size_t n, int64_t now_us);
  // Called after the caller has looked at its input at `now_us` and found nothing more:
  // resolves a pending prefix whose timeout has passed (ESC alone is Esc, ESC [ is Alt+[,
  // the start of a character that never ended is '?', any other is a keyless event).
  void tick(int64_t now_us);
  // Takes the next decoded key; false when none is waiting.
  bool next(KeyEvent& key);
  // When the pending prefix must be resolved by tick(), or INT64_MAX when none is pending.
  int64_t deadline_us() const;
  // True once when Ctrl+C (byte 3) has been typed since the last call.
  bool take_break();

 private:
  void parse_buffer(bool timed_out);

  int64_t timeout_us_;
  TerminalKeyTable keys_table_;
  int64_t last_byte_us_ = 0;
  std::vector<uint8_t> pending_;
  DecodedKeys keys_;
  bool break_ = false;
};

}  // namespace console
