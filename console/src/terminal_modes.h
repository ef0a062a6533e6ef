// The terminal's modes and whose turn it is to use the terminal: the modes keys are read
// in, mode changes whose failure is told apart (interrupted, gone), and whether this
// process's job is the one in the terminal's foreground.
#pragma once

#include <termios.h>

namespace console {

// The modes for reading every key as a byte: raw, 8-bit, no echo, no flow control, no
// output processing. Ctrl+C is a byte (the console's Ctrl-Break) and so is every other
// key, except that on the controlling terminal (`job_control`) the user's suspend
// character (stty susp, Ctrl+Z as a rule) still stops the job, as it does for every
// program the shell runs.
termios key_modes(const termios& saved, bool job_control);

// The modes while keys come from redirected input: the terminal only stops echoing stray
// typing over the screen; its signal characters (Ctrl+C, Ctrl+Z) keep their meaning.
termios quiet_modes(const termios& saved);

// tcgetattr, again when a signal cuts it short: 0 or the errno of the failure.
int modes_get(int fd, termios& modes);

// tcsetattr once the output has drained (`when`: TCSADRAIN, or TCSAFLUSH to drop unread
// input too). A signal that cuts the wait short and asks the program to end makes it set
// the modes at once instead (TCSANOW: no waiting on a terminal that takes no output), so
// the modes are set either way. 0 or the errno of the failure (EIO: the terminal is gone).
int modes_set(int fd, int when, const termios& modes);

// Whose the terminal is now, for this process.
enum class TerminalTurn {
  ours,        // this job is in its foreground, or it is not our controlling terminal
  other_job,   // another job is in its foreground: this one must leave it alone
  gone,        // it hung up
};
// `controlling` is true when `fd` is this process's controlling terminal; only then do
// jobs take turns on it.
TerminalTurn terminal_turn(int fd, bool controlling);

}  // namespace console
