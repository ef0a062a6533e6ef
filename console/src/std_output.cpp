// Standard output. On the console's screen it goes through the console's own ANSI.SYS
// interpreter (its own colours, the shared cursor); redirected, the bytes go out unchanged.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console_state.h"
#include "format_write.h"

namespace console {
namespace {

constexpr size_t kChunk = 4096;

// The interpreter's link back into the console: BEL and the ESC[6n report.
struct ConsoleHost final : AnsiSysHost {
  void beep() override {
    ConsoleState& st = state();
    ++st.screen.beeps;
    if (st.backend) st.backend->beep();
  }
  void queue_keys(const uint8_t* bytes, size_t n) override {
    for (size_t i = 0; i < n; ++i) key_queue_push(KeyEvent{bytes[i], 0});
  }
};

}  // namespace

void std_write(const char* s, size_t n) {
  ConsoleState& st = state();
  service(true);
  if (!st.backend) {  // before the console opens: nothing to go through
    write_stdout_all(s, n);
    return;
  }
  if (!st.backend->stdout_is_screen()) {
    st.backend->write_stdout(s, n);
    return;
  }
  // The C runtime's text mode: every LF goes out as CR LF.
  static ConsoleHost host;
  uint8_t buf[kChunk * 2];
  size_t used = 0;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] == '\n') buf[used++] = '\r';
    buf[used++] = static_cast<uint8_t>(s[i]);
    if (used >= kChunk) {
      ansi_sys_write(st.ansi, st.screen, buf, used, host);
      used = 0;
    }
  }
  if (used) ansi_sys_write(st.ansi, st.screen, buf, used, host);
}

bool std_output_is_screen() {
  Backend* b = state().backend;
  return b && b->stdout_is_screen();
}

void std_puts(const char* s) { std_write(s, std::strlen(s)); }

int std_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = format_write(std_write, format, ap);
  va_end(ap);
  return n;
}

}  // namespace console
