// The wait of a member read on a step that may take long, and the hook served meanwhile
// (dosfs_pack_wait.cpp). Private to the library: the console sets the hook, the pack
// reader runs its slow steps through pack_run_served.
#pragma once

#include <functional>

namespace dosfs {

// Called about every millisecond while a member read waits on a step that may take long
// (a compressed block being decoded), from the flow that reads; null (the default): none,
// and the step runs in that flow. The console sets one that keeps the terminal served.
using PackWaitHook = void (*)();
void set_pack_wait_hook(PackWaitHook hook);
// Runs `step` (a call into the archive library) on a thread of its own while the hook is
// served, and returns its result once it has ended; without a hook, runs it here.
int pack_run_served(const std::function<int()>& step);

}  // namespace dosfs
