// The one thing the console sets in the file services: the hook served while a member
// read waits on a slow step (dosfs_pack_wait.cpp). Not a program's to include: the
// console reaches this folder privately, and the programs see only dosfs/include.
#pragma once

namespace dosfs {

// Called about every millisecond while a member read waits on a step that may take long
// (a compressed block being decoded), from the flow that reads; null (the default): none,
// and the step runs in that flow. The console sets one that keeps the terminal served.
using PackWaitHook = void (*)();
void set_pack_wait_hook(PackWaitHook hook);

}  // namespace dosfs
