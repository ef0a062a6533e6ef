// The local time zone named for the process before the first pack is read.
#pragma once

namespace dosfs {

// libarchive turns each member's DOS time into a time_t with mktime, and glibc's mktime
// reads /etc/localtime again on every call unless TZ names the zone: named once, a
// 100,000-member pack lists in 171 ms instead of 434. So the first pack read (by
// open_pack) sets TZ to ":/etc/localtime", the zone glibc takes when TZ is unset, and only
// when it is unset: no time the process shows changes, a TZ of the user's own (an empty
// one too) is kept, and a process that never reads a pack is left as it started. Its
// children (am-render's workers) inherit it.
void time_zone_name_once();

}  // namespace dosfs
