#include "terminal_modes.h"

#include <unistd.h>

#include <cerrno>

#include "signals.h"

namespace console {
namespace {

// What both sets of modes share: output bytes go out as they are (the presenter sends
// CR LF itself), and a read returns as soon as one byte is there.
termios unprocessed_output(const termios& saved) {
  termios t = saved;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

termios key_modes(const termios& saved, bool job_control) {
  termios raw = unprocessed_output(saved);
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // The suspend character is left to the terminal, which sends SIGTSTP to the foreground
  // job: the console then puts the terminal back and stops, as for a SIGTSTP from anywhere.
  // Every other signal character is switched off, so Ctrl+C and Ctrl+\ stay bytes. Where
  // the user switched signal characters off, or suspend, none is switched on.
  const bool suspends = (saved.c_lflag & ISIG) != 0 && saved.c_cc[VSUSP] != _POSIX_VDISABLE;
  if (job_control && suspends) {
    raw.c_lflag |= ISIG;
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;  // the delayed suspend of the BSDs (Ctrl+Y)
#endif
#ifdef VSTATUS
    raw.c_cc[VSTATUS] = _POSIX_VDISABLE;  // the BSDs' status request (Ctrl+T)
#endif
  }
  return raw;
}

termios quiet_modes(const termios& saved) {
  termios quiet = unprocessed_output(saved);
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON);
  return quiet;
}

int modes_get(int fd, termios& modes) {
  while (tcgetattr(fd, &modes) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int modes_set(int fd, int when, const termios& modes) {
  while (tcsetattr(fd, when, &modes) != 0) {
    if (errno != EINTR) return errno;
    if (g_signal_arrived) when = TCSANOW;  // on the way out: no more waiting on the output
  }
  return 0;
}

TerminalTurn terminal_turn(int fd, bool controlling) {
  if (!controlling) return TerminalTurn::ours;
  const pid_t foreground = tcgetpgrp(fd);
  if (foreground == -1) return TerminalTurn::gone;
  return foreground == getpgrp() ? TerminalTurn::ours : TerminalTurn::other_job;
}

}  // namespace console
