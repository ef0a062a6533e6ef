// The wait of a member read on a step that may take long (dosfs_pack_wait.cpp): the pack
// reader runs its slow steps through pack_run_served while the hook the console sets
// (dosfs_pack_wait_hook.h) is served. Private to the library.
#pragma once

#include <functional>

#include "dosfs_pack_wait_hook.h"

namespace dosfs {

// Runs `step` (a call into the archive library) on a thread of its own while the hook is
// served, and returns its result once it has ended; without a hook, runs it here.
int pack_run_served(const std::function<int()>& step);

}  // namespace dosfs
