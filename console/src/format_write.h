// printf-style formatting into a write function, shared by cprintf and std_printf.
#pragma once
#include <cstdarg>
#include <cstddef>

namespace console {
int format_write(void (*write)(const char*, size_t), const char* format, va_list ap);
}
