// The console core: opening and ending, the service step with tick and key delivery,
// waits, hooks and Ctrl-Break.
#include <unistd.h>

#include <cstdlib>

#include "console_state.h"
#include "dosfs_pack_wait_hook.h"
#include "stream_backend.h"
#include "signals.h"
#include "terminal_backend.h"
#include "video_memory.h"

namespace console {
namespace {

// The PC timer: 1193182 Hz divided by 65536, about 18.2065 ticks a second.
constexpr int64_t kTimerHz = 1193182;
constexpr int64_t kTimerDivisor = 65536;

void restore_at_exit() { console_restore(); }

// Delivers the ticks that fell due by `now` and the keys handed over, in time order. A key
// is handed to the chain only while the queue has room for it; the rest wait their turn,
// so a burst of typed-ahead or redirected input is never lost.
void deliver(int64_t now) {
  ConsoleState& st = state();
  size_t key_index = 0;
  for (;;) {
    int64_t tick_at = st.next_tick_us;
    bool tick_due = tick_at <= now;
    bool key_ready = key_index < st.incoming.size() && st.queue.count < kKeyQueueSize;
    if (!tick_due && !key_ready) break;
    if (tick_due && (!key_ready || tick_at <= st.incoming[key_index].at_us)) {
      ++st.ticks;
      st.next_tick_us = tick_due_us(st.ticks + 1);
      st.tick_handler();
    } else {
      st.key_handler(st.incoming[key_index].key);
      ++key_index;
    }
  }
  st.incoming.erase(st.incoming.begin(), st.incoming.begin() + static_cast<long>(key_index));
}

[[noreturn]] void end_by_signal(int sig) {
  ConsoleState& st = state();
  if (st.break_routine) st.break_routine();
  console_restore();
  signals_end_by(sig);
}

}  // namespace

void default_tick_handler() {}

ConsoleState g_console;

Screen& console_screen() { return state().screen; }
Screen& video_memory() { return state().screen; }

int64_t tick_due_us(uint64_t n) {
  return state().clock_origin_us +
         static_cast<int64_t>((static_cast<__int128>(n) * kTimerDivisor * 1000000) / kTimerHz);
}

void console_open_with(Backend* backend) {
  ConsoleState& st = state();
  if (st.backend) {
    st.backend->restore();
    delete st.backend;
  }
  Screen fresh;
  st.screen = fresh;
  screen_set_mode(st.screen, kModeC80);
  st.start_attribute = kLightGreyOnBlack;
  st.screen.attribute = st.start_attribute;
  st.queue = KeyQueue{};
  st.incoming.clear();
  st.tick_handler = default_tick_handler;
  st.key_handler = default_key_handler;
  st.ticks = 0;
  st.backend = backend;
  st.clock_origin_us = backend->now_us();
  st.next_tick_us = tick_due_us(1);
  st.calls_since_service = kServiceEvery;  // the first operation services in full
  st.last_delay_end_us = INT64_MIN / 2;
  st.in_service = false;
  st.break_pending = false;
  st.break_routine = nullptr;
  st.break_exit_code = 255;
  ansi_sys_reset(st.ansi);
}

// While a file read waits on slow work (a pack's block being decoded) the terminal is
// still served: typed bytes are read as they come, so an Escape stays apart from the key
// typed after it, a resize or a stop is acted on, and the screen is shown. No handler runs
// and no key is delivered: that is for the program's next console operation.
void serve_during_file_wait() {
  ConsoleState& st = state();
  if (!st.backend || st.in_service) return;
  st.in_service = true;
  st.backend->poll_keys(st.incoming);
  st.in_service = false;
  st.backend->present(st.screen, false);
}

void console_open() {
  if (state().backend) return;
  // The handlers and the way out first: from the moment the terminal is taken a signal or
  // an exit finds them (a signal before the console is open is acted on at its first
  // operation).
  signals_install();
  std::atexit(restore_at_exit);
  Backend* b = make_terminal_backend();
  if (!b) b = make_stream_backend(STDIN_FILENO);
  console_open_with(b);
  dosfs::set_pack_wait_hook(serve_during_file_wait);
}

void console_restore() {
  Backend* b = state().backend;
  if (!b) return;
  b->present(state().screen, true);
  b->restore();
}

void console_end(int code, const std::string& last_words) {
  console_restore();
  if (Backend* b = state().backend) {
    b->write_stdout(last_words.data(), last_words.size());
  } else {
    write_stdout_all(last_words.data(), last_words.size());
  }
  std::exit(code);
}

void set_break_handler(void (*routine)(), int exit_code) {
  state().break_routine = routine;
  state().break_exit_code = exit_code;
}

void act_on_break() {
  ConsoleState& st = state();
  st.break_pending = false;
  key_queue_clear();
  st.in_service = true;  // nothing more is delivered on the way out
  for (const char* p = "^C\r\n"; *p; ++p) conio_write_byte(static_cast<uint8_t>(*p));
  if (st.break_routine) st.break_routine();
  console_end(st.break_exit_code, "^C\n");
}

void service_now(bool break_point) {
  ConsoleState& st = state();
  if (!st.backend || st.in_service) return;
  st.calls_since_service = 0;
  st.in_service = true;
  // The signal stays recorded on the way out, so the backend knows the program is ending
  // (it neither waits for a turn on the terminal nor for a terminal that takes no output).
  if (int sig = signals_terminating()) end_by_signal(sig);
  if (signals_take_interrupt()) st.break_pending = true;
  st.backend->poll_keys(st.incoming);
  if (st.backend->take_break()) st.break_pending = true;
  deliver(st.backend->now_us());
  st.in_service = false;
  if (break_point && st.break_pending) act_on_break();
  st.backend->present(st.screen, false);
}

void wait_until(int64_t deadline_us, bool until_key) {
  ConsoleState& st = state();
  if (!st.backend) return;
  for (;;) {
    service_now(until_key);
    // A break (Ctrl+C, SIGINT) ends any wait as it comes, a delay too, not at the next
    // write: the backend's wait returns on the key or on the wake-up pipe.
    if (st.break_pending && !st.in_service) act_on_break();
    if (until_key && key_waiting()) return;
    int64_t now = st.backend->now_us();
    if (deadline_us != kNoDeadline && now >= deadline_us) return;
    if (until_key && st.backend->input_ended() && st.incoming.empty()) return;
    int64_t next = st.next_tick_us;
    if (deadline_us < next) next = deadline_us;
    st.backend->present(st.screen, true);
    st.backend->wait_keys(next, st.incoming);
  }
}

void delay(unsigned ms) {
  ConsoleState& st = state();
  if (!st.backend) return;
  service(false);
  if (ms == 0) return;
  int64_t now = st.backend->now_us();
  int64_t start = now - st.last_delay_end_us <= kDelayChainSlackUs && st.last_delay_end_us <= now
                      ? st.last_delay_end_us
                      : now;
  int64_t deadline = start + static_cast<int64_t>(ms) * 1000;
  wait_until(deadline, false);
  st.last_delay_end_us = deadline;
}

uint64_t clock_ms() {
  ConsoleState& st = state();
  if (!st.backend) return 0;
  return static_cast<uint64_t>((st.backend->now_us() - st.clock_origin_us) / 1000);
}

TickHandler on_timer_tick(TickHandler handler) {
  TickHandler previous = state().tick_handler;
  state().tick_handler = handler ? handler : default_tick_handler;
  return previous;
}

KeyHandler on_key_event(KeyHandler handler) {
  KeyHandler previous = state().key_handler;
  state().key_handler = handler ? handler : default_key_handler;
  return previous;
}

uint64_t ticks_delivered() { return state().ticks; }

}  // namespace console
