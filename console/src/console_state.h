// The console's own state and the service step that every operation begins with.
// Internal to the console library.
#pragma once

#include <cstdint>
#include <vector>

#include "ansi_sys.h"
#include "backend.h"
#include "conio.h"
#include "screen.h"
#include "signals.h"

namespace console {

constexpr size_t kKeyQueueSize = 64;          // keystrokes held before new ones are dropped
constexpr int64_t kNoDeadline = INT64_MAX;
// A delay that begins within this long after the previous one ended continues from that
// one's deadline, so a run of small delays does not drift.
constexpr int64_t kDelayChainSlackUs = 20000;
// Between waits, a full service runs at every this many console operations (and at once
// when a signal has come): a drawing loop makes two operations a character, so ticks and
// keys are still handed over within a few characters, at a fraction of the cost.
constexpr unsigned kServiceEvery = 16;

// The innermost handlers: a tick does nothing more; a key goes into the queue (keyboard.cpp).
void default_tick_handler();
void default_key_handler(const KeyEvent& e);

struct KeyQueue {
  KeyEvent keys[kKeyQueueSize];
  size_t head = 0, count = 0;
  bool has_pending_scan = false;  // the second code of an extended key, not yet read
  uint8_t pending_scan = 0;
};

struct ConsoleState {
  Backend* backend = nullptr;
  Screen screen;
  TextAttribute start_attribute = kLightGreyOnBlack;
  KeyQueue queue;
  std::vector<TimedKey> incoming;  // keys handed over by the backend, not yet delivered
  TickHandler tick_handler = default_tick_handler;
  KeyHandler key_handler = default_key_handler;
  uint64_t ticks = 0;              // ticks delivered
  int64_t next_tick_us = 0;        // when tick number ticks + 1 falls due
  unsigned calls_since_service = 0;
  int64_t clock_origin_us = 0;     // the backend's clock when the console opened
  int64_t last_delay_end_us = INT64_MIN / 2;
  bool in_service = false;         // a handler is running: no nested service
  bool break_pending = false;
  void (*break_routine)() = nullptr;
  int break_exit_code = 255;
  AnsiSys ansi;
};

extern ConsoleState g_console;
inline ConsoleState& state() { return g_console; }

// Hands over what fell due, without skipping: signals, keys from the backend, timer ticks
// (all of them, in time order with the keys), and lets the backend flush. `break_point`
// marks a write or a key read, where Ctrl-Break is acted on. Waits use it directly.
void service_now(bool break_point);
// The terminal served while a file read waits on slow work (dosfs's pack wait hook,
// which console_open sets): keys read, resize and stop acted on, the screen presented.
void serve_during_file_wait();
[[noreturn]] void act_on_break();

// What every console operation begins with: service_now at every kServiceEvery-th
// operation, or at once when a signal has come.
inline void service(bool break_point) {
  ConsoleState& st = g_console;
  if (++st.calls_since_service < kServiceEvery && !g_signal_arrived) {
    if (break_point && st.break_pending && !st.in_service) act_on_break();
    return;
  }
  service_now(break_point);
}
// Waits until `deadline_us` on the backend's clock, or until a key waits when `until_key`.
void wait_until(int64_t deadline_us, bool until_key);
// The time at which tick number `n` (from 1) falls due.
int64_t tick_due_us(uint64_t n);

// Keyboard queue (keyboard.cpp).
bool key_waiting();
void key_queue_clear();
void key_queue_push(const KeyEvent& e);
// Reads one key code as getch does; false when the key source has ended and none waits.
bool next_key(KeyCode& out);

// Writes one byte through the console's own write rules, without servicing (conio.cpp).
void conio_write_byte(uint8_t c);


}  // namespace console
