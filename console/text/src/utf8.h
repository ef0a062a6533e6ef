// Strict UTF-8: one character at a time, as the key decoders read it. Overlong forms,
// surrogates and code points past U+10FFFF are not UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace console {

enum class Utf8 { ok, incomplete, invalid };

// Reads the character at p[0..n). ok: `cp` is it and `len` its length. incomplete: the
// bytes so far begin a character but n ends it early. invalid: `len` bytes (at least one)
// cannot begin a character; the byte after them may.
Utf8 utf8_decode(const uint8_t* p, size_t n, char32_t& cp, size_t& len);
// True when s[0..n) is UTF-8 from end to end.
bool utf8_well_formed(const char* s, size_t n);

constexpr size_t kUtf8MaxLength = 4;
// Writes the UTF-8 form of `cp` (at most U+10FFFF, no surrogate) to `out` and returns its
// length in bytes.
size_t utf8_encode(char32_t cp, char out[kUtf8MaxLength]);
// Appends the UTF-8 form of `cp` to `out`.
void utf8_append(std::string& out, char32_t cp);

}  // namespace console
