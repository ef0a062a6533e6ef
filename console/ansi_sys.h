// Placeholder until the interpreter lands: same interface.
#pragma once
#include <cstddef>
#include <cstdint>
#include "screen.h"
namespace console {
struct AnsiSysHost {
  virtual void beep() = 0;
  virtual void queue_keys(const uint8_t* bytes, size_t n) = 0;
 protected:
  // Protected and not virtual: a host cannot be deleted through this interface, so whoever made it
  // keeps ownership and destroys it.
  ~AnsiSysHost() = default;
};
struct AnsiSys {
  TextAttribute attribute = kLightGreyOnBlack;
};
void ansi_sys_reset(AnsiSys&);
void ansi_sys_write(AnsiSys&, Screen&, const uint8_t* data, size_t n, AnsiSysHost& host);
}  // namespace console
