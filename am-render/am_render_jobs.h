// One drawing of one FILE, and the plan of them all: where each goes, under which name.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "am_render_options.h"
#include "am_render.h"

namespace am_render {

struct Job {
  std::string input;   // the path drawn (standard input: a temporary copy of it)
  std::string shown;   // the FILE as messages name it: printable, "-" for standard input
  std::string output;  // the file written, as messages name it; "" for standard output
  // With --out-dir: DIR, and the file's path in it ("NAME", or a pack's "PACK/SUB/NAME",
  // whose folders are made when missing); both "" otherwise.
  std::string out_dir, in_dir;
  uint64_t member_index = UINT64_MAX;  // a pack's member: its place in the pack's listing
};

// What planning found to say: notes, and failures that count against the exit status.
struct PlanMessages {
  std::vector<std::string> notes;
  std::vector<std::string> failures;
};

// What every job shares: what to draw and how to print it.
struct Drawing {
  bool as_stdout = false;
  bool tall = false;
  Output output = Output::text;
  console::ColourDepth depth = console::ColourDepth::truecolor;
  PngLook png;  // for --png: the fonts and scale (the rest is each file's look)
  LookChoices look;
};

// The reads a worker keeps from job to job: the drawings', and the records' (so that the
// members of a pack, in its order, cost one pass of it each way).
struct JobReads {
  dosfs::MemberRead* drawing = nullptr;
  dosfs::MemberRead* record = nullptr;
};

// The jobs of `o`, in the order given. In a folder every FILE gets its base name plus the
// output's ending; a name already given to an earlier FILE gets .2, .3 ... before the
// ending instead, with a note. A pack gets a folder of its own and a job for each of its
// art members (am_render_pack.h). `stdin_copy` is what "-" is read from.
std::vector<Job> plan_jobs(const Options& o, const std::string& stdin_copy,
                           PlanMessages& messages);

// The ending of the output's files: ".png", ".txt" or ".dump".
const char* ending(Output o);
// `stem` + `end`, or when `taken` holds that, `stem`.2 + `end`, .3 ...; the name joins `taken`.
std::string claim_name(std::set<std::string>& taken, const std::string& stem, const char* end);

// Draws and writes one job; false with a message in `error`. A note for the user (rows left
// out) goes to `note`. A read error in mid-file calls `on_read_error`, which must not return.
// A member is read through `reads`, kept by the caller from job to job, so that the
// members of a pack drawn in its order cost one pass of it. The file's SAUCE record is
// read when the look leaves anything to it.
bool run_job(const Job& job, const Drawing& d, const JobReads& reads,
             void (*on_read_error)(int dos_error), std::string& error, std::string& note);

}  // namespace am_render
