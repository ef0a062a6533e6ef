// am-render --info: the SAUCE record of each FILE (or each art member of a pack), as a
// block of text, as JSON lines for scripts, or with --out-dir as DIR/index.json beside the
// drawings.
#pragma once

#include <string>
#include <vector>

#include "am_render_jobs.h"
#include "dosfs_sauce.h"
#include "am_render_options.h"

namespace am_render {

// Reads the SAUCE record of `job` (`found`: it has one), a member through `members` to at
// most kMaxMemberBytes as the drawings read it; false with "cannot read ..." in `error`.
bool read_job_record(const Job& job, dosfs::MemberRead& members, dosfs::SauceRecord& record,
                     bool& found, std::string& error);

// The files --info reads without --out-dir: each FILE, a pack's art members one by one.
std::vector<Job> plan_info_jobs(const Options& o, const std::string& stdin_copy,
                                PlanMessages& messages);

// Prints the record of every job to standard output (`json`: one JSON object a line); a
// file that cannot be read is said on standard error. The exit status.
int print_info(const std::vector<Job>& jobs, bool json);

// Writes `out_dir`/index.json: a JSON array of each job's file, output name, record and
// the look drawing `d` applied to it, whole or not at all. False with a message in `error`.
bool write_index(const std::vector<Job>& jobs, const Drawing& d, const std::string& out_dir,
                 std::string& error);

}  // namespace am_render
