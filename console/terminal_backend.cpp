/*
 * Supplies a backend factory whose result is a null pointer.
 */
#include "terminal_backend.h"
namespace console {
Backend* make_terminal_backend() { return nullptr; }
}
