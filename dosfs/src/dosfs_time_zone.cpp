#include "dosfs_time_zone.h"

#include <cstdlib>

namespace dosfs {

namespace {

constexpr char kLocalZone[] = ":/etc/localtime";

}  // namespace

void time_zone_name_once() {
  static bool named = false;
  if (named) return;
  named = true;
  setenv("TZ", kLocalZone, 0);  // 0: a TZ already set is kept
}

}  // namespace dosfs
