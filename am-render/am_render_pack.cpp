#include "am_render_pack.h"

#include <cstring>

#include "dosfs_pack.h"
#include "member_output_path.h"
#include "printable_name.h"

namespace am_render {
namespace {

constexpr const char* kArtEndings[] = {".ans", ".asc", ".ice", ".diz", ".nfo", ".txt"};
// The folder of a pack named only by its ending (".zip"), or "..zip" or "...zip", whose
// folder would be DIR itself or the folder above it.
constexpr char kNamelessPack[] = "pack";

// "art/ACiD-97.ZIP" gives "ACiD-97", "old/AM-95.tar.gz" "AM-95"; a pack known by its
// content alone keeps its whole name ("art/ACID.DAT" gives "ACID.DAT").
std::string pack_folder_name(const std::string& pack) {
  // A pack is a file: no '/' at the end.
  const std::string base = dosfs::pack_name_stem(pack.substr(pack.find_last_of('/') + 1));
  return base.empty() || base == "." || base == ".." ? kNamelessPack : base;
}

}  // namespace

bool is_art_member(const std::string& name) {
  for (const char* end : kArtEndings)
    if (dosfs::ends_ignoring_case(name, end)) return true;
  return false;
}

void plan_pack_jobs(const std::string& pack, const Options& o, std::set<std::string>& taken,
                    std::vector<Job>& jobs, PlanMessages& messages) {
  const std::string shown_pack = printable_name(pack);
  const std::string folder = claim_name(taken, pack_folder_name(pack), "");
  if (folder != pack_folder_name(pack))
    messages.notes.push_back(shown_pack + " is drawn into " + printable_name(folder) + "/, since " +
                             printable_name(pack_folder_name(pack)) + " is another FILE's");
  std::set<std::string> outputs_taken;
  size_t art = 0;
  dosfs::PackForm form = dosfs::PackForm::central;
  dosfs::DosError e = dosfs::pack_list(pack, dosfs::kNoMatchLimit, [&](const dosfs::PackMember& m) {
    if (!is_art_member(m.path)) return false;
    ++art;
    const std::string shown = shown_pack + "/" + printable_name(m.path);
    // The member is drawn through its path in the pack, where slashes straight after the
    // pack are no part of the name.
    if (m.path[0] == '/') {
      messages.failures.push_back(shown + " is left out: its name is an absolute path");
      return true;
    }
    PackOutputPath out = pack_member_output_path(m.path);
    if (out.path.empty()) {
      messages.failures.push_back(shown + " is left out: its name has nothing to write");
      return true;
    }
    const std::string wanted = out.path + ending(o.output);
    const std::string name = claim_name(outputs_taken, out.path, ending(o.output));
    if (out.cleaned || name != wanted)
      messages.notes.push_back(shown + " is written as " + printable_name(folder + "/" + name) +
                               (out.cleaned ? ": its name is made safe to write in the folder"
                                            : ", since another member's is the same"));
    Job job;
    job.input = pack + "/" + m.path;
    job.shown = shown;
    job.out_dir = o.out_dir;
    job.in_dir = folder + "/" + name;
    job.output = o.out_dir + "/" + job.in_dir;
    job.member_index = m.index;
    jobs.push_back(job);
    return true;
  }, nullptr, &form);
  // Without a central directory the pack was cut short: what it held after the cut is
  // not there to draw, even when the local headers before it read cleanly.
  if (form == dosfs::PackForm::local_headers && (e == dosfs::kOk || art > 0))
    messages.failures.push_back(shown_pack + " is cut short (no central directory): " +
                                std::to_string(art) + " art members listed before the cut");
  else if (e != dosfs::kOk)
    messages.failures.push_back("cannot read " + shown_pack + ": " + read_failure_text(pack, e));
  else if (art == 0)
    messages.notes.push_back(shown_pack + " holds no art (no member ending in .ans, .asc, .ice, "
                             ".diz, .nfo or .txt)");
}

}  // namespace am_render
