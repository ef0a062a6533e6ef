#include "am_render_workers.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "am_render_stdin.h"
#include "dosfs_pack.h"
#include "safe_output.h"
#include "write_all.h"

namespace am_render {
namespace {

constexpr int kWorkerGaveUp = 3;            // a worker's exit status after a read error
constexpr int kProgressEveryMs = 100;       // the line is redrawn at most this often
constexpr int kProgressTickMs = 500;        // and at least this often, for the time
constexpr size_t kDefaultTermWidth = 80;
constexpr size_t kReadChunk = 4096;

enum RecordKind : uint32_t { kStarted, kSucceeded, kFailed, kNote };
struct RecordHead {
  uint32_t kind, job, length;
};

struct Shared {
  std::atomic<uint32_t> next;  // the next job any worker takes
};

// ---- In a worker ------------------------------------------------------------------------

int report_fd = -1;
uint32_t current_job = 0;
const std::vector<Job>* worker_jobs = nullptr;

void report(RecordKind kind, uint32_t job, const std::string& text) {
  std::string record(sizeof(RecordHead), '\0');
  RecordHead head{kind, job, static_cast<uint32_t>(text.size())};
  std::memcpy(&record[0], &head, sizeof head);
  record += text;
  // A failure means the parent is gone: nobody to tell.
  console::write_all(report_fd, record.data(), record.size());
}

// The renderer met a read error: report it, and end this worker before the renderer ends
// it its own way; the parent starts another for the jobs left.
void worker_read_failed(int dos_error) {
  report(kFailed, current_job,
         "cannot read " + (*worker_jobs)[current_job].shown + ": " +
             read_failure_text((*worker_jobs)[current_job].input, dos_error));
  _exit(kWorkerGaveUp);
}

// Ctrl-C or a kill in the middle of a write: the temporary goes, then the usual end.
void worker_on_signal(int sig) {
  safe_output::remove_temporary_in_progress();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Sets `handler` for the terminating signals, with the others held while it runs; a signal
// the caller of am-render left ignored stays ignored (a job run with nohup, or in the
// background of a shell without job control).
void handle_terminating_signals(void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  for (int sig : safe_output::kTerminatingSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : safe_output::kTerminatingSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

// A worker begins with the terminating signals held (see Pool::spawn): its own handlers
// first, then the mask am-render was started with.
[[noreturn]] void worker_main(int fd, Shared* shared, const std::vector<Job>& jobs,
                              const Drawing& d, const sigset_t& mask) {
  handle_terminating_signals(worker_on_signal);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  report_fd = fd;
  worker_jobs = &jobs;
  // The pack of the member drawn last stays open for the next, and so does that of the
  // record read last.
  dosfs::MemberRead members, records;
  const JobReads reads{&members, &records};
  for (;;) {
    uint32_t i = shared->next.fetch_add(1);
    if (i >= jobs.size()) break;
    current_job = i;
    report(kStarted, i, "");
    std::string error, note;
    bool ok = run_job(jobs[i], d, reads, worker_read_failed, error, note);
    if (!note.empty()) report(kNote, i, note);
    report(ok ? kSucceeded : kFailed, i, error);
  }
  _exit(0);
}

// ---- In the parent ----------------------------------------------------------------------

struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string received;  // bytes of records not yet whole
  long job = -1;         // the job it started and has not finished
};

// The workers not yet waited for, by slot; set and cleared with the terminating signals
// held, so the handler below never sees a pid that is no longer a worker's.
volatile pid_t live_pids[kMaxWorkers];
volatile sig_atomic_t progress_shown = 0;  // a progress line is on standard error
constexpr char kClearLine[] = "\r\x1b[K";

// Ctrl-C or a kill of am-render, at any moment: the workers get the same signal, and each
// removes its temporary and ends; all are waited for, so none is left running or unreaped;
// then the copy of standard input goes and am-render ends by that signal. Everything here
// is async-signal-safe, and the process ends in the handler, so nothing it interrupted
// goes on.
void parent_on_signal(int sig) {
  for (int i = 0; i < kMaxWorkers; ++i)
    if (live_pids[i] > 0) kill(live_pids[i], sig);
  for (int i = 0; i < kMaxWorkers; ++i)
    while (live_pids[i] > 0 && waitpid(live_pids[i], nullptr, 0) < 0 && errno == EINTR) {
    }
  remove_stdin_copy();
  if (progress_shown) console::write_all(STDERR_FILENO, kClearLine, sizeof kClearLine - 1);
  signal(sig, SIG_DFL);
  raise(sig);
}

class Pool {
 public:
  Pool(const std::vector<Job>& jobs, const Drawing& d, bool progress)
      : jobs_(jobs), drawing_(d), progress_(progress), start_(std::chrono::steady_clock::now()) {}

  bool init() {
    void* m = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                   -1, 0);
    if (m == MAP_FAILED) return false;
    shared_ = new (m) Shared{};
    shared_->next.store(0);
    return true;
  }
  ~Pool() {
    if (shared_) munmap(shared_, sizeof(Shared));
  }

  // Starts one worker in slot `slot`; false when fork or pipe fail.
  bool spawn(int slot) {
    int p[2];
    if (pipe(p) != 0) return false;
    std::fflush(nullptr);  // nothing buffered may be written twice
    // Held until the worker has its own handlers and the parent knows its pid.
    safe_output::TerminationHeld held;
    pid_t pid = fork();
    if (pid < 0) {
      close(p[0]), close(p[1]);
      return false;
    }
    if (pid == 0) {
      close(p[0]);
      for (Worker& w : workers_)
        if (w.fd >= 0) close(w.fd);
      worker_main(p[1], shared_, jobs_, drawing_, held.mask_before());
    }
    close(p[1]);
    workers_[slot] = Worker{};
    workers_[slot].pid = pid;
    workers_[slot].fd = p[0];
    live_pids[slot] = pid;
    return true;
  }

  Outcome run(int count) {
    Outcome out;
    workers_.assign(static_cast<size_t>(count), Worker{});
    int started = 0;
    for (int i = 0; i < count; ++i) started += spawn(i);
    if (started == 0) {
      out.started = false;
      std::fprintf(stderr, "am-render: cannot start a worker: %s\n", std::strerror(errno));
      return out;
    }
    while (live() > 0) {
      step();
      draw_progress();
    }
    if (progress_) std::fputs(kClearLine, stderr);
    progress_shown = 0;
    if (broken_pipe_) {  // the reader of standard output has gone: end as any tool would
      remove_stdin_copy();
      signal(SIGPIPE, SIG_DFL);
      raise(SIGPIPE);
    }
    out.drawn = drawn_;
    out.failed = failed_;
    return out;
  }

 private:
  int live() const {
    int n = 0;
    for (const Worker& w : workers_) n += w.fd >= 0;
    return n;
  }

  // Waits for reports (or the next progress tick) and handles what came.
  void step() {
    std::vector<pollfd> fds;
    std::vector<size_t> slots;
    for (size_t i = 0; i < workers_.size(); ++i)
      if (workers_[i].fd >= 0) {
        fds.push_back(pollfd{workers_[i].fd, POLLIN, 0});
        slots.push_back(i);
      }
    int ready = poll(fds.data(), fds.size(), progress_ ? kProgressTickMs : -1);
    if (ready <= 0) return;  // a tick, or EINTR
    for (size_t k = 0; k < fds.size(); ++k)
      if (fds[k].revents) read_from(slots[k]);
  }

  void read_from(size_t slot) {
    Worker& w = workers_[slot];
    char buf[kReadChunk];
    ssize_t n = read(w.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return;
    if (n > 0) {
      w.received.append(buf, static_cast<size_t>(n));
      handle_records(w);
      return;
    }
    finish_worker(slot);
  }

  void handle_records(Worker& w) {
    while (w.received.size() >= sizeof(RecordHead)) {
      RecordHead head;
      std::memcpy(&head, w.received.data(), sizeof head);
      if (w.received.size() < sizeof head + head.length) return;
      std::string text = w.received.substr(sizeof head, head.length);
      w.received.erase(0, sizeof head + head.length);
      switch (head.kind) {
        case kStarted:
          w.job = head.job;
          current_ = jobs_[head.job].shown;
          break;
        case kNote: say(text); break;
        case kFailed:
          ++failed_;
          say(text);
          w.job = -1;
          break;
        default:
          ++drawn_;
          w.job = -1;
          break;
      }
    }
  }

  // A worker's pipe closed: it has ended. Its unfinished job failed; when jobs are left and
  // the worker did not simply run out of them, another takes its place.
  void finish_worker(size_t slot) {
    Worker& w = workers_[slot];
    close(w.fd);
    w.fd = -1;
    int status = 0;
    {
      safe_output::TerminationHeld held;  // its pid is no worker's once it is waited for
      while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
      live_pids[slot] = 0;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) broken_pipe_ = true;
    if (w.job >= 0 && !broken_pipe_) {
      ++failed_;
      std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                            : "exit status " + std::to_string(WEXITSTATUS(status));
      say("the drawing of " + jobs_[static_cast<size_t>(w.job)].shown + " ended abnormally (" +
          how + ")");
    }
    bool clean_end = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (broken_pipe_) {
      for (Worker& other : workers_)
        if (other.fd >= 0) kill(other.pid, SIGTERM);
      return;
    }
    if (!clean_end && shared_->next.load() < jobs_.size() && !spawn(static_cast<int>(slot)))
      say(std::string("cannot start a worker: ") + std::strerror(errno));
  }

  // A message on its own line, under the progress line.
  void say(const std::string& text) {
    if (progress_) std::fputs(kClearLine, stderr);
    std::fprintf(stderr, "am-render: %s\n", text.c_str());
    last_drawn_ = {};
  }

  void draw_progress() {
    if (!progress_) return;
    auto now = std::chrono::steady_clock::now();
    if (now - last_drawn_ < std::chrono::milliseconds(kProgressEveryMs)) return;
    last_drawn_ = now;
    double seconds = std::chrono::duration<double>(now - start_).count();
    char head[64];
    std::snprintf(head, sizeof head, "%zu/%zu %.1f s ", drawn_ + failed_, jobs_.size(), seconds);
    winsize ws{};
    size_t width = ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col
                                                                             : kDefaultTermWidth;
    std::string line = head + current_;
    // One terminal line, never wrapped: the escaped name is cut at a character boundary.
    size_t columns = 0, cut = 0;
    for (; cut < line.size(); ++cut) {
      if ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) continue;
      if (++columns >= width) break;
    }
    line.resize(cut);
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    progress_shown = 1;
  }

  const std::vector<Job>& jobs_;
  const Drawing& drawing_;
  bool progress_;
  std::chrono::steady_clock::time_point start_, last_drawn_{};
  Shared* shared_ = nullptr;
  std::vector<Worker> workers_;
  std::string current_;
  size_t drawn_ = 0, failed_ = 0;
  bool broken_pipe_ = false;
};

}  // namespace

Outcome run_jobs(const std::vector<Job>& jobs, const Drawing& d, int workers, bool progress) {
  if (workers > kMaxWorkers) workers = kMaxWorkers;
  if (static_cast<size_t>(workers) > jobs.size()) workers = static_cast<int>(jobs.size());
  Pool pool(jobs, d, progress);
  if (!pool.init()) {
    std::fprintf(stderr, "am-render: cannot share the job counter: %s\n", std::strerror(errno));
    return Outcome{0, 0, false};
  }
  return pool.run(workers);
}

void end_cleanly_on_signals() { handle_terminating_signals(parent_on_signal); }

}  // namespace am_render
