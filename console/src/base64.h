// Base64 (RFC 4648, with padding), the form the kitty graphics protocol carries its data in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace console {

// Appends the base64 form of `n` bytes at `data` to `out` (4 characters for every 3 bytes).
void base64_append(const uint8_t* data, size_t n, std::string& out);

}  // namespace console
