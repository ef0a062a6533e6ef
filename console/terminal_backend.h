// Placeholder until the terminal backend lands.
#pragma once
#include "backend.h"
namespace console {
Backend* make_terminal_backend();
}
