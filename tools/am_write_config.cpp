// am-write-config DIRECTORY: writes the CONFIG the viewer writes, in the current folder,
// naming DIRECTORY, the mask *.ANS and the speed 0 (make run starts the viewer on it).
#include <cstdio>

#include "dosfs.h"
#include "viewer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: am-write-config DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  if (!amview::setting_storable(directory, amview::kMaxConfigDirectory)) {
    std::fprintf(stderr, "am-write-config: CONFIG cannot hold that directory\n");
    return 1;
  }
  const std::string text = amview::config_text({directory, "*.ANS", 0});
  dosfs::DosError e = dosfs::write_text_file("CONFIG", text);
  if (e != dosfs::kOk) {
    std::fprintf(stderr, "am-write-config: cannot write CONFIG (DOS error %d)\n", e);
    return 1;
  }
  return 0;
}
