// A pack (a FILE that is a .zip, .7z, .rar, .lzh, a tar ...) in the collection form: its art members become jobs of their own,
// drawn into a folder named after the pack, each member by its path in the pack
// ("PACK.zip/MEMBER", which the file services open inside the pack).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "am_render_jobs.h"

namespace am_render {

// A member is drawn from at most this many bytes: a row of 80 cells at two bytes a cell,
// kMaxTallRows times, and more than any art there is. A member that expands without end
// (a pack made to) stops here instead of being decompressed to the end.
constexpr uint64_t kMaxMemberBytes = 16ull * 1024 * 1024;

// The members a pack's folder gets: names ending in .ans, .asc, .ice, .diz, .nfo or .txt
// (any case). Pictures, programs and the rest of a pack are not art to draw.
bool is_art_member(const std::string& name);

// Adds the jobs of the art members of `pack` (the FILE as given), written under
// `out_dir`/FOLDER/ where FOLDER is the pack's base name without its ending (".zip",
// ".tar.gz" ...; unique among the names in `taken`, which it joins). Members keep their
// folders in the pack; a name that could leave FOLDER is cleaned or refused, and said so.
void plan_pack_jobs(const std::string& pack, const Options& o, std::set<std::string>& taken,
                    std::vector<Job>& jobs, PlanMessages& messages);

}  // namespace am_render
