// A step of a member read that may take long (a compressed block decoded: a bzip2 block
// of 900 KB takes a tenth of a second, more on a loaded machine) run on a thread of its
// own while the calling flow serves the wait hook about every millisecond. So the terminal
// is never left unread meanwhile: typed bytes are read as they come, with their own time,
// and an Escape followed by another key is still two keys (read together after the block
// they would be one Alt key, and the Escape lost); a resize or a stop is acted on, and the
// screen keeps being shown. The step owns the archive alone until it ends, and it always
// ends before the read returns: nothing of it outlives the call.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "dosfs_pack_wait.h"

namespace dosfs {

namespace {

constexpr auto kServeInterval = std::chrono::milliseconds(1);

PackWaitHook wait_hook = nullptr;

struct ServedStep {
  const std::function<int()>* step = nullptr;
  int result = 0;
  bool done = false;
  std::mutex lock;
  std::condition_variable finished;
};

void* run_step(void* arg) {
  ServedStep& s = *static_cast<ServedStep*>(arg);
  const int result = (*s.step)();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.result = result;
    s.done = true;
  }
  s.finished.notify_one();
  return nullptr;
}

}  // namespace

void set_pack_wait_hook(PackWaitHook hook) { wait_hook = hook; }

int pack_run_served(const std::function<int()>& step) {
  const PackWaitHook hook = wait_hook;
  if (hook == nullptr) return step();
  ServedStep s;
  s.step = &step;
  // The worker takes no signal: they all stay with the program's own flow, whose
  // handlers and wake-up pipe expect them there.
  sigset_t all, was;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &was);
  pthread_t worker;
  const bool started = pthread_create(&worker, nullptr, run_step, &s) == 0;
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
  // No thread to be had: the step runs here, as it would without a hook.
  if (!started) return step();
  std::unique_lock<std::mutex> hold(s.lock);
  while (!s.finished.wait_for(hold, kServeInterval, [&s] { return s.done; })) {
    hold.unlock();
    hook();
    hold.lock();
  }
  hold.unlock();
  pthread_join(worker, nullptr);
  return s.result;
}

}  // namespace dosfs
