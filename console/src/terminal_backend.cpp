#include "terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "graphics_probe.h"
#include "image_encoder.h"
#include "key_decoder.h"
#include "monotonic_clock.h"
#include "redirected_key_decoder.h"
#include "presenter.h"
#include "terminal_output.h"
#include "terminal_capability.h"
#include "terminal_modes.h"
#include "write_all.h"

namespace console {
namespace {

constexpr int64_t kLookIntervalUs = 1000;       // poll_keys reads the input at most this often
constexpr int64_t kBusyFlushIntervalUs = 10000;  // a present that does not wait flushes this often
// Pictures: a present that does not wait sends at most this often (the terminal draws
// them at about 60 frames a second), and never before the terminal has had, since the
// last frame's write ended, as long again as that write took: a write that waits is a
// terminal still busy with what it was sent. (A pseudo-terminal's TIOCOUTQ says 0 however
// much is queued, so the time of the write is what tells.)
constexpr int64_t kGraphicsFlushIntervalUs = 16667;
constexpr size_t kReadChunk = 4096;
constexpr int kMaxReadsPerLook = 8;
constexpr int64_t kUsPerMs = 1000;
constexpr int kDefaultCols = 80, kDefaultRows = 25;
// Without a controlling terminal no SIGWINCH comes: the size is looked at whenever a wait
// wakes, and a wait wakes at least this often to look.
constexpr int64_t kSizeLookIntervalUs = 250000;

bool g_open = false;  // one terminal backend at a time: the signals are process-wide
Backend* g_active = nullptr;  // the backend a fatal signal's handler restores

void emergency_restore_open_backend() {
  if (g_active) g_active->emergency_restore();
}

// True when `fd` is the same terminal as the controlling terminal open on `tty_fd`.
bool same_terminal(int fd, int tty_fd) {
  if (!isatty(fd)) return false;
  pid_t a = tcgetsid(fd), b = tcgetsid(tty_fd);
  return a != -1 && a == b;
}

// True when standard input and output are one terminal device (it need not be the
// controlling terminal).
bool stdio_on_one_terminal() {
  struct stat in {}, out {};
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && fstat(STDIN_FILENO, &in) == 0 &&
         fstat(STDOUT_FILENO, &out) == 0 && in.st_rdev == out.st_rdev;
}

// The controlling terminal, unless this is a background job that does not use it; without
// one, the terminal standard input and output are on. False when there is none to take.
bool find_terminal(TerminalDescriptors& fds) {
  fds.screen_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  fds.close_screen_fd = true;
  if (fds.screen_fd >= 0) {
    fds.controlling = true;
    fds.keys_from_terminal = same_terminal(STDIN_FILENO, fds.screen_fd);
    fds.stdout_is_screen = same_terminal(STDOUT_FILENO, fds.screen_fd);
    // A job outside the terminal's foreground group would be stopped (SIGTTOU) by the
    // first change of modes. With neither input nor output on the terminal it has no use
    // for it and runs as without one. One that reads or shows on it waits to be brought
    // to the foreground, as full-screen programs do.
    if (!fds.keys_from_terminal && !fds.stdout_is_screen && tcgetpgrp(fds.screen_fd) != getpgrp()) {
      close(fds.screen_fd);
      return false;
    }
  } else {
    // No controlling terminal (under setsid, say): the one standard input and output are on.
    if (!stdio_on_one_terminal()) return false;
    const char* name = ttyname(STDIN_FILENO);  // opened anew: read and write, whatever stdio is
    fds.screen_fd = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (fds.screen_fd < 0) fds.screen_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fds.screen_fd < 0) return false;
    fds.keys_from_terminal = fds.stdout_is_screen = true;
  }
  fds.key_fd = fds.keys_from_terminal ? fds.screen_fd : STDIN_FILENO;
  return true;
}

class TerminalBackend final : public Backend {
 public:
  explicit TerminalBackend(const TerminalDescriptors& fds);
  ~TerminalBackend() override;
  // Enters the terminal; false when its modes cannot be read.
  bool open();

  int64_t now_us() override;
  void poll_keys(std::vector<TimedKey>& out) override;
  void wait_keys(int64_t deadline_us, std::vector<TimedKey>& out) override;
  bool input_ended() override;
  bool take_break() override;
  void present(const Screen& screen, bool waiting) override;
  void beep() override;
  bool stdout_is_screen() override { return stdout_is_screen_; }
  void restore() override;
  void emergency_restore() override;

 private:
  void refuse_unless_full_screen();
  void wait_for_turn_or_end();
  bool wait_for_turn();
  bool set_modes(const termios& modes, int when);
  void enter();
  void leave();
  void handle_signals();
  void suspend();
  void resume();
  void size_now(int& cols, int& rows, int& px_w, int& px_h);
  void read_size();
  void look_at_size(int64_t now);
  void flush(int64_t now);
  void take_pictures();
  bool look(int64_t now);
  bool collect(std::vector<TimedKey>& out, int64_t now);
  void send(const char* p, size_t n);

  const int tty_fd_;   // the screen, and the keys when they come from the terminal
  const int key_fd_;   // tty_fd_, or redirected input
  const bool controlling_;  // tty_fd_ is the controlling terminal, shared by the jobs
  const bool keys_from_tty_;
  const bool stdout_is_screen_;
  const bool close_tty_fd_;
  termios saved_{};
  termios raw_{};
  volatile sig_atomic_t entered_ = 0;  // raw mode and alternate screen are on
  // The terminal is this job's to use (its foreground job, or not a controlling terminal):
  // only then is a byte sent or a mode changed.
  volatile sig_atomic_t held_ = 0;
  bool restored_ = false;              // restore() ran: stay out for good
  bool output_dead_ = false;           // the terminal is gone (hangup)
  bool input_ended_ = false;
  bool break_ = false;

  std::string enter_bytes_;  // as the terminal's entry gives them (terminal_capability.h)
  std::string leave_bytes_;  // built before any signal handler may send them
  // The same after the bytes that take the pictures off; built before leave_clears_ is set.
  std::string leave_pictures_bytes_;
  volatile sig_atomic_t leave_clears_ = 0;  // leaving sends leave_pictures_bytes_
  TerminalOutput output_;
  bool blinks_ = true;  // AM_BLINK is not off
  KeyDecoder decoder_;
  RedirectedKeyDecoder redirected_;
  Screen last_;           // the screen last presented, for blink, resize and resume
  bool have_last_ = false;
  std::string out_;
  int64_t last_look_us_ = INT64_MIN / 2;
  int64_t last_flush_us_ = INT64_MIN / 2;
  int64_t busy_until_us_ = INT64_MIN / 2;  // a present that does not wait waits for this
  int64_t last_size_look_us_ = INT64_MIN / 2;
};

TerminalBackend::TerminalBackend(const TerminalDescriptors& fds)
    : tty_fd_(fds.screen_fd),
      key_fd_(fds.key_fd),
      controlling_(fds.controlling),
      keys_from_tty_(fds.keys_from_terminal),
      stdout_is_screen_(fds.stdout_is_screen),
      close_tty_fd_(fds.close_screen_fd) {}

TerminalBackend::~TerminalBackend() {
  restore();
  if (g_active == this) {
    signals_set_emergency_restore(nullptr);
    g_active = nullptr;
  }
  if (close_tty_fd_ && tty_fd_ >= 0) close(tty_fd_);
  g_open = false;
}

// A terminal that cannot address the cursor would show escape sequences as text: one line
// on standard error says so, and the program ends before anything is sent to it.
void TerminalBackend::refuse_unless_full_screen() {
  const std::string why = full_screen_refusal(tty_fd_);
  if (why.empty()) return;
  const std::string line = full_screen_needed_message(why);
  write_all(STDERR_FILENO, line.data(), line.size());
  _exit(kNoFullScreenExitCode);
}

bool TerminalBackend::open() {
  // The way back is in place before the terminal changes: a signal from here on finds it.
  // The handlers are in place before the wait for the terminal too, which sees by them
  // that it was continued.
  terminal_signals_install();
  g_active = this;
  signals_set_emergency_restore(emergency_restore_open_backend);
  wait_for_turn_or_end();
  held_ = 1;
  refuse_unless_full_screen();
  // The modes to put back are read once the terminal is ours: before, they are whatever
  // the job that has it set (a shell's line editor, say).
  if (modes_get(tty_fd_, saved_) != 0) return false;
  raw_ = keys_from_tty_ ? key_modes(saved_, controlling_) : quiet_modes(saved_);

  const char* blink = std::getenv("AM_BLINK");
  const TerminalCaps caps = terminal_caps_from_env(tty_fd_);
  enter_bytes_ = terminal_enter_bytes(caps);
  leave_bytes_ = terminal_leave_bytes(caps);
  blinks_ = !(blink && std::strcmp(blink, "off") == 0);
  output_ = TerminalOutput(Presenter(caps, blinks_));
  decoder_ = KeyDecoder(escape_timeout_from_env(), caps.keys);
  enter();
  if (entered_) take_pictures();
  read_size();
  return true;
}

// Asks the terminal whether it draws images (raw mode is on, so its answers are read as
// they come) and, where it does, draws pictures from now on. Keys typed meanwhile go to the
// key decoder; with keys from elsewhere they are stray typing, dropped as leaving drops it.
void TerminalBackend::take_pictures() {
  const GraphicsWish wish = graphics_wish_from_env();
  if (!wish.ask) return;
  std::string typed;
  const GraphicsAnswers answers = graphics_probe(tty_fd_, kGraphicsProbeTimeoutMs, typed);
  if (keys_from_tty_ && !typed.empty()) {
    decoder_.feed(reinterpret_cast<const uint8_t*>(typed.data()), typed.size(), now_us());
  }
  std::unique_ptr<ImageEncoder> encoder = make_image_encoder(graphics_choose(wish, answers));
  if (!encoder) return;
  std::string clear;
  encoder->clear(clear);
  if (!output_.use_graphics(std::move(encoder), answers, blinks_)) return;
  leave_pictures_bytes_ = clear + leave_bytes_;
  leave_clears_ = 1;
}

// A job started in the background waits, stopped, until it is brought to the foreground.
// Told to end meanwhile, or with a terminal that can never be its, it ends here, the
// terminal untouched: there is nothing yet to put back.
void TerminalBackend::wait_for_turn_or_end() {
  if (wait_for_turn()) return;
  const int sig = signals_take_terminating();
  signals_end_by(sig != 0 ? sig : SIGINT);  // no terminating signal: it was SIGINT
}

// Waits, stopped, while another job has the terminal; true once it is this job's. False
// when the program is to end first (a signal came), or when the terminal can never be its
// (hung up, or an orphaned process group, which the system never stops): that ends the
// program as a hang-up.
bool TerminalBackend::wait_for_turn() {
  for (;;) {
    const TerminalTurn turn = terminal_turn(tty_fd_, controlling_);
    if (turn == TerminalTurn::ours) return true;
    if (g_signal_arrived) return false;
    if (turn == TerminalTurn::gone || !terminal_signals_stop_for_terminal()) break;
  }
  if (g_signal_arrived) return false;  // it came as the job was about to stop
  output_dead_ = true;
  signals_note_hangup();
  return false;
}

int64_t TerminalBackend::now_us() { return monotonic_us(); }

// Sets the terminal's modes; a terminal that refuses (hung up) is gone.
bool TerminalBackend::set_modes(const termios& modes, int when) {
  if (modes_set(tty_fd_, when, modes) == 0) return true;
  output_dead_ = true;
  return false;
}

// Raw mode, then the alternate screen, keypad mode and autowrap off, as the terminal's
// entry has them; nothing while the terminal is not this job's, nor when the modes cannot
// be set.
void TerminalBackend::enter() {
  if (!held_ || output_dead_ || !set_modes(raw_, TCSADRAIN)) return;
  send(enter_bytes_.data(), enter_bytes_.size());
  entered_ = 1;
  output_.invalidate();
}

// The terminal back as it was: the bytes first, then the modes. A terminal another job has
// taken meanwhile is that job's: it is left as it is.
void TerminalBackend::leave() {
  if (!entered_) return;
  entered_ = 0;
  if (held_ && terminal_turn(tty_fd_, controlling_) != TerminalTurn::ours) held_ = 0;
  if (!held_) return;
  const std::string& bytes = leave_clears_ ? leave_pictures_bytes_ : leave_bytes_;
  send(bytes.data(), bytes.size());
  // Stray typing while keys came from elsewhere is not left for the shell.
  set_modes(saved_, keys_from_tty_ ? TCSADRAIN : TCSAFLUSH);
}

void TerminalBackend::restore() {
  if (restored_) return;
  restored_ = true;
  terminal_signals_uninstall();
  leave();
}

void TerminalBackend::emergency_restore() {
  if (!entered_ || !held_) return;
  entered_ = 0;
  const std::string& bytes = leave_clears_ ? leave_pictures_bytes_ : leave_bytes_;
  write_all(tty_fd_, bytes.data(), bytes.size());
  tcsetattr(tty_fd_, TCSANOW, &saved_);
}

// The terminal's size, 80x25 when it does not say; its pixels, 0 when it does not say.
void TerminalBackend::size_now(int& cols, int& rows, int& px_w, int& px_h) {
  winsize ws{};
  cols = kDefaultCols;
  rows = kDefaultRows;
  px_w = px_h = 0;
  if (ioctl(tty_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
    px_w = ws.ws_xpixel;
    px_h = ws.ws_ypixel;
  }
}

// Asks the terminal its size and repaints everything at it.
void TerminalBackend::read_size() {
  int cols, rows, px_w, px_h;
  size_now(cols, rows, px_w, px_h);
  output_.resize(cols, rows, px_w, px_h);
}

// Without a controlling terminal, where no SIGWINCH tells of a resize: a size that changed
// repaints at the new size, as SIGWINCH would.
void TerminalBackend::look_at_size(int64_t now) {
  if (controlling_) return;
  last_size_look_us_ = now;
  int cols, rows, px_w, px_h;
  size_now(cols, rows, px_w, px_h);
  if (cols == output_.term_cols() && rows == output_.term_rows() && px_w == output_.px_w() &&
      px_h == output_.px_h()) {
    return;
  }
  output_.resize(cols, rows, px_w, px_h);
  if (have_last_) flush(now);
}

// Acts on the signals the handlers recorded: resize, stop, continue. A terminal that is
// gone (hung up, the output failing) ends the program as a hang-up.
void TerminalBackend::handle_signals() {
  if (output_dead_ || (keys_from_tty_ && input_ended_)) signals_note_hangup();
  const int sigs = terminal_signals_take();
  if (sigs == 0 || restored_) return;
  if (sigs & kTerminalStopRequested) {
    suspend();
  } else if (sigs & kTerminalContinued) {
    resume();  // stopped and continued by someone else: the terminal may have changed
  }
  if (sigs & kTerminalResized) {
    read_size();
    if (have_last_) flush(now_us());
  }
}

// Puts the terminal back, stops, and on continuing takes it again and repaints.
void TerminalBackend::suspend() {
  leave();
  held_ = 0;
  terminal_signals_stop_self();
  terminal_signals_take();  // a stop asked again meanwhile (a resize is handled below)
  signals_drain_wake();
  resume();
}

// Continued: once the terminal is this job's again (a job continued in the background
// waits, stopped, for the foreground) it takes the terminal and repaints everything. A job
// that is to end instead leaves the terminal as it is; the console ends it next.
void TerminalBackend::resume() {
  held_ = wait_for_turn() ? 1 : 0;
  if (!held_) return;
  if (entered_) {
    if (set_modes(raw_, TCSADRAIN)) send(enter_bytes_.data(), enter_bytes_.size());
    output_.invalidate();
  } else {
    enter();
  }
  read_size();
  if (have_last_) flush(now_us());
}

// Writes the presenter's bytes for the last presented screen.
void TerminalBackend::flush(int64_t now) {
  last_flush_us_ = now;
  if (!entered_ || !have_last_) return;
  out_.clear();
  output_.present(last_, now, out_);
  if (out_.empty()) return;
  send(out_.data(), out_.size());
  if (output_.graphics()) {
    const int64_t done = now_us();
    busy_until_us_ = std::max(now + kGraphicsFlushIntervalUs, done + (done - now));
  }
}

// Sends bytes to the terminal while it is this job's; once a write fails (hung up, EIO)
// nothing more is sent. A write cut short by a signal goes on (write_all).
void TerminalBackend::send(const char* p, size_t n) {
  if (held_ && !output_dead_ && write_all(tty_fd_, p, n) != 0) output_dead_ = true;
}

// Reads what input is there without waiting; true when it has all been read.
bool TerminalBackend::look(int64_t now) {
  last_look_us_ = now;
  if (input_ended_) return true;
  uint8_t buf[kReadChunk];
  for (int i = 0; i < kMaxReadsPerLook; ++i) {
    pollfd pf{key_fd_, POLLIN, 0};
    int r = poll(&pf, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return true;
    ssize_t n = read(key_fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      input_ended_ = true;  // end of redirected input, or the terminal hung up
      redirected_.end();
      return true;
    }
    if (keys_from_tty_) {
      decoder_.feed(buf, static_cast<size_t>(n), now);
    } else {
      redirected_.feed(buf, static_cast<size_t>(n));
      return true;  // redirected input is read as it is used, not ahead
    }
  }
  return false;
}

// Hands over decoded keys: all of them from the terminal; one at a time from redirected
// input, which is read as a program uses it, as DOS read it, so it never floods the queue.
// True when a key or a new Ctrl+C came.
bool TerminalBackend::collect(std::vector<TimedKey>& out, int64_t now) {
  KeyEvent k;
  bool any = false;
  if (keys_from_tty_) {
    if (decoder_.take_break()) break_ = any = true;
    while (decoder_.next(k)) out.push_back({k, now}), any = true;
  } else if (redirected_.next(k)) {
    out.push_back({k, now});
    any = true;
  }
  return any;
}

void TerminalBackend::poll_keys(std::vector<TimedKey>& out) {
  handle_signals();
  const int64_t now = now_us();
  const bool buffered = !keys_from_tty_ && redirected_.has_key();
  if (!buffered && now - last_look_us_ >= kLookIntervalUs) {
    if (look(now)) decoder_.tick(now);
  }
  if (!controlling_ && now - last_size_look_us_ >= kSizeLookIntervalUs) look_at_size(now);
  collect(out, now);
}

void TerminalBackend::wait_keys(int64_t deadline_us, std::vector<TimedKey>& out) {
  for (;;) {
    handle_signals();
    int64_t now = now_us();
    if (keys_from_tty_ || !redirected_.has_key()) {
      if (look(now)) decoder_.tick(now);
    }
    if (collect(out, now) || now >= deadline_us) return;
    // At the end of input no key can come: a wait without a deadline is over, one with a
    // deadline still sleeps to it, so a delay is a delay and nothing spins.
    if (input_ended_ && deadline_us == INT64_MAX) return;

    const int64_t blink = (entered_ && have_last_) ? output_.next_blink_change_us(now) : INT64_MAX;
    const int64_t until = std::min({deadline_us, decoder_.deadline_us(), blink});
    int timeout_ms = -1;
    if (until != INT64_MAX) {
      const int64_t ms = (until - now + kUsPerMs - 1) / kUsPerMs;
      timeout_ms = static_cast<int>(std::min<int64_t>(std::max<int64_t>(ms, 0), INT_MAX));
    }
    if (!controlling_ && (timeout_ms < 0 || timeout_ms > kSizeLookIntervalUs / kUsPerMs)) {
      timeout_ms = static_cast<int>(kSizeLookIntervalUs / kUsPerMs);
    }
    if (g_signal_arrived) return;  // the console ends the program or breaks: no sleep
    pollfd fds[2];
    nfds_t nfds = 0;
    fds[nfds++] = {signals_wake_fd(), POLLIN, 0};
    if (!input_ended_) fds[nfds++] = {key_fd_, POLLIN, 0};
    if (poll(fds, nfds, timeout_ms) > 0 && (fds[0].revents & POLLIN)) signals_drain_wake();
    look_at_size(now_us());
    if (blink != INT64_MAX && now_us() >= blink) flush(now_us());
  }
}

bool TerminalBackend::input_ended() { return input_ended_ && !redirected_.has_key(); }

bool TerminalBackend::take_break() {
  bool b = break_;
  break_ = false;
  return b;
}

void TerminalBackend::present(const Screen& screen, bool waiting) {
  handle_signals();
  if (!entered_) return;
  const int64_t now = now_us();
  if (!waiting && (now - last_flush_us_ < kBusyFlushIntervalUs || now < busy_until_us_)) return;
  last_ = screen;
  have_last_ = true;
  flush(now);
}

void TerminalBackend::beep() { send("\a", 1); }

}  // namespace

Backend* make_terminal_backend_on(const TerminalDescriptors& fds) {
  if (g_open) {
    if (fds.close_screen_fd && fds.screen_fd >= 0) close(fds.screen_fd);
    return nullptr;
  }
  TerminalBackend* b = new TerminalBackend(fds);
  if (!b->open()) {
    delete b;
    return nullptr;
  }
  g_open = true;
  return b;
}

Backend* make_terminal_backend() {
  if (g_open) return nullptr;
  TerminalDescriptors fds;
  if (!find_terminal(fds)) return nullptr;
  return make_terminal_backend_on(fds);
}

}  // namespace console
