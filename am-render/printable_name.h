// File names as messages show them: no byte of a name ever acts on the terminal.
#pragma once

#include <string>

namespace am_render {

// `name` with every control or non-printable byte as \xNN: C0 controls, DEL, the C1
// controls (U+0080-U+009F) and any byte that is not part of a well-formed UTF-8 character.
// Printable UTF-8 passes unchanged.
std::string printable_name(const std::string& name);

}  // namespace am_render
