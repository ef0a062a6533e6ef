// am-shot: the pictures of docs/screens. Each scene runs one program's own functions on the
// headless console with a key script on the virtual clock; probes in the script write the
// screen of chosen moments as PNGs, drawn by am-render's picture writer and VGA font.
#pragma once

#include <string>
#include <vector>

#include "am_render.h"
#include "headless_backend.h"

namespace am_shot {

// Where a scene finds its material. A scene runs in a scratch folder of its own (its
// current directory), into which it copies what it reads, so the programs write nothing
// anywhere else.
struct Sources {
  std::string art;      // the sample art (*.ANS)
  std::string screens;  // am-proj's screen files (am-*.ans)
};

// One scene: the pictures it takes, how its program ends, and the run itself (in a child
// process, since the programs end by exiting).
struct Scene {
  const char* name;
  std::vector<std::string> pictures;  // file names its probes write into shot_folder
  int exit_code;                      // how the program ends when all went well
  // Prepares the scratch folder (the current directory) from `sources`; false with a
  // message on standard error when it cannot.
  bool (*prepare)(const Sources& sources);
  // Runs the program on the headless console; returns only when the program returns.
  void (*run)();
};

// The scenes, in the order they run.
const std::vector<Scene>& scenes();

// A probe that writes the screen as `file` in shot_folder (the programs change their
// current directory). A picture that cannot be written ends the scene at once with exit
// code kShotFailed.
console::KeyScript& take(console::KeyScript& script, const char* file);
constexpr int kShotFailed = 125;

// The scene's scratch folder, as an absolute path.
extern std::string shot_folder;

// How every picture is drawn (am-render's default PNG), its fonts loaded once by main
// before any scene runs.
extern am_render::PngLook look;

}  // namespace am_shot
