/*
 * Leaves the escaping of names for messages entirely to dosfs.
 */
#include "printable_name.h"

#include "dosfs.h"

namespace am_render {

std::string printable_name(const std::string& name) { return dosfs::host_text_escaped(name); }

}  // namespace am_render
