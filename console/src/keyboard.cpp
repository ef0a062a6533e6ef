// The keyboard queue, as the BIOS kept it, and the reads from it.
#include "console_state.h"

namespace console {
namespace {

// What getch gives when the key source has ended and no key waits: Escape, which every
// screen of both programs takes as the way out, so a run never hangs on a missing key.
constexpr KeyCode kEndOfInputKey = 27;

}  // namespace

bool key_waiting() {
  const KeyQueue& q = state().queue;
  return q.has_pending_scan || q.count > 0;
}

void key_queue_clear() { state().queue = KeyQueue{}; }

void key_queue_push(const KeyEvent& e) {
  ConsoleState& st = state();
  KeyQueue& q = st.queue;
  if (q.count == kKeyQueueSize) {  // full: the BIOS beeps and drops the key
    ++st.screen.beeps;
    if (st.backend) st.backend->beep();
    return;
  }
  q.keys[(q.head + q.count) % kKeyQueueSize] = e;
  ++q.count;
}

void default_key_handler(const KeyEvent& e) {
  if (!is_keyless(e)) key_queue_push(e);
}

bool kbhit() {
  service(true);
  return key_waiting();
}

KeyCode getch() {
  KeyCode c;
  return next_key(c) ? c : kEndOfInputKey;
}

bool next_key(KeyCode& out) {
  ConsoleState& st = state();
  for (;;) {
    service(true);
    KeyQueue& q = st.queue;
    if (q.has_pending_scan) {
      q.has_pending_scan = false;
      out = q.pending_scan;
      return true;
    }
    if (q.count > 0) {
      KeyEvent e = q.keys[q.head];
      q.head = (q.head + 1) % kKeyQueueSize;
      --q.count;
      if (e.ascii == 0) {
        q.has_pending_scan = true;
        q.pending_scan = e.scan;
      }
      out = e.ascii;
      return true;
    }
    if (!st.backend || (st.backend->input_ended() && st.incoming.empty())) return false;
    wait_until(kNoDeadline, true);
  }
}

bool input_ended() {
  ConsoleState& st = state();
  service(false);
  return !key_waiting() && (!st.backend || (st.backend->input_ended() && st.incoming.empty()));
}

}  // namespace console
