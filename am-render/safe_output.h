// Output files written whole or not at all: into a hidden temporary beside the target,
// renamed over it only when every byte is written and flushed. On any failure the old file
// stays byte for byte and the temporary is gone; a target that is not a regular file (a
// directory, a device, a FIFO, a dangling symbolic link) is refused and left alone, and so
// is a folder that takes no new file (the old file is never rewritten in place, where a
// full disk could tear it).
#pragma once

#include <signal.h>

#include <cstdio>
#include <functional>
#include <string>

namespace safe_output {

// Writes the file's bytes to `out`; false with a message in `error` when it cannot.
using Writer = std::function<bool(FILE* out, std::string& error)>;

// Writes `path` with `write`. False with a message in `error` naming the file (with its
// control bytes escaped) when anything fails.
bool write_file(const std::string& path, const Writer& write, std::string& error);

// Writes `root`/`name` ("A/B/FILE") with `write`, as write_file does, and only inside
// `root`: every folder of `name` is reached from root's descriptor and made when missing,
// and one that is a symbolic link is refused with a message naming it.
bool write_file_under(const std::string& root, const std::string& name, const Writer& write,
                      std::string& error);

// The host's words for DOS error `dos_error` where no errno says more: "No such file or
// directory" for 2 and 3, "Permission denied" for 5 ..., else "DOS error N". Every message
// of am-render that names a DOS error takes its words from here.
std::string dos_error_words(int dos_error);

// Removes the temporary being written at this moment, if any: for a signal handler that
// ends the process (async-signal-safe; the name is a plain array, set and cleared around
// each write).
void remove_temporary_in_progress();

// The signals that end am-render by the user's wish (Ctrl-C, a kill, a hang-up), each of
// them after its handler has removed what the process was writing.
constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The terminating signals held off while it lives, so that a file made and the record
// of its name for the handler that removes it come about together or not at all.
class TerminationHeld {
 public:
  TerminationHeld();
  ~TerminationHeld();
  TerminationHeld(const TerminationHeld&) = delete;
  TerminationHeld& operator=(const TerminationHeld&) = delete;
  // The signal mask from before, for a child forked meanwhile to take up.
  const sigset_t& mask_before() const { return saved_; }

 private:
  sigset_t saved_;
};

}  // namespace safe_output
