// The path a pack member's picture is written to, under the pack's folder of --out-dir.
#pragma once

#include <string>

namespace am_render {

// A member's name made into a relative path to write under a folder of its own: '\' is
// a separator as '/' is; empty, "." and ".." components and a leading drive ("C:") are
// dropped, so the path can never climb out of the folder or be absolute; a control
// character (C0, DEL, or C1 such as U+009B) and a byte of no UTF-8 character become '_'.
// `cleaned`: the path differs from the member's name (past a leading "./", which tar
// writes). An empty `path`: the name has nothing left to write (refused).
struct PackOutputPath {
  std::string path;
  bool cleaned = false;
};
PackOutputPath pack_member_output_path(const std::string& member);

}  // namespace am_render
