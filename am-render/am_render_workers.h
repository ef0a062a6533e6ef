// The drawings of many files at once: worker processes, not threads, since the console and
// the viewer's renderer keep their state in globals (one screen, one set of hooks).
// Each worker takes the next job from a counter they share until none is left, and reports
// on a pipe of its own; the parent prints the messages and the progress line.
#pragma once

#include <cstddef>
#include <vector>

#include "am_render_jobs.h"

namespace am_render {

struct Outcome {
  size_t drawn = 0;    // jobs written whole
  size_t failed = 0;   // jobs reported as failed
  bool started = true; // false: not one worker could be started
};

// Runs `jobs` on up to `workers` processes. Failures and notes go to standard error as
// they come; with `progress` a line there shows files done of all, the current name and
// the time so far.
Outcome run_jobs(const std::vector<Job>& jobs, const Drawing& d, int workers, bool progress);

// From now on SIGINT, SIGTERM and SIGHUP end am-render cleanly whenever they come: the
// workers are ended and waited for, each removing the temporary it was writing, the copy
// of standard input goes, and am-render ends by that signal (exit status 128 + its number
// in a shell).
void end_cleanly_on_signals();

}  // namespace am_render
