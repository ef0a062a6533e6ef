// JSON strings for what am-render writes for scripts.
#pragma once

#include <string>

namespace json_text {

// `utf8` as a JSON string, quotes included: '"' and '\' escaped, every control
// character as \u00XX. The text must be UTF-8 already (names go through printable_name).
std::string quoted(const std::string& utf8);

}  // namespace json_text
