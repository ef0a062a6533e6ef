#include "am-render-jobs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "am-render-pack.h"
#include "dosfs_pack.h"
#include "printable-name.h"
#include "safe-output.h"

namespace am_render {
namespace {

constexpr char kStdinName[] = "stdin";  // the base name of "-" in a folder

// The last part of `path` ("a/b.ans/" gives "b.ans"); "stdin" for "-".
std::string base_name(const std::string& path) {
  if (path == "-") return kStdinName;
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "root";  // "/" alone: fails to read anyway
  size_t start = path.rfind('/', end);
  start = start == std::string::npos ? 0 : start + 1;
  return path.substr(start, end - start + 1);
}

// The picture in its printed or PNG form, to `out`.
bool print_picture(const Picture& p, const Drawing& d, FILE* out, std::string& error) {
  switch (d.output) {
    case Output::dump: print_dump(p, out); return true;
    case Output::text: print_text(p, d.depth, out); return true;
    default: return write_picture_png(p, d.glyphs, out, error);
  }
}

// Makes each folder of `folders` ("A/B/C") under `root` that is not there yet.
bool make_folders(const std::string& root, const std::string& folders, std::string& error) {
  std::string path = root;
  for (size_t start = 0; start <= folders.size();) {
    size_t slash = folders.find('/', start);
    if (slash == std::string::npos) slash = folders.size();
    path += "/" + folders.substr(start, slash - start);
    start = slash + 1;
    struct stat st;
    if (mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && stat(path.c_str(), &st) == 0 &&
                                            S_ISDIR(st.st_mode))) {
      error = "cannot make the folder " + printable_name(path) + ": " +
              (errno == EEXIST ? "a file has its name" : std::strerror(errno));
      return false;
    }
  }
  return true;
}

// True when `file` (read from `path`) is a pack, and so never drawn as art: a readable one
// gets its jobs (with --out-dir), the rest a failure that says why.
bool plan_pack(const std::string& file, const std::string& path, const Options& o,
               std::set<std::string>& taken, std::vector<Job>& jobs, PlanMessages& messages) {
  const dosfs::PackKind kind = dosfs::pack_kind(path);
  if (kind == dosfs::PackKind::none) return false;
  const std::string shown = file == "-" ? "-" : printable_name(file);
  if (kind == dosfs::PackKind::arj)
    messages.failures.push_back(
        shown + ": " + dosfs::pack_fault_text(dosfs::PackFault{dosfs::PackFaultKind::arj}));
  else if (file == "-")
    messages.failures.push_back("- is a pack: give its file name with --out-dir DIR to draw its art");
  else if (o.to_dir)
    plan_pack_jobs(file, o, taken, jobs, messages);
  else
    messages.failures.push_back(shown + " is a pack: --out-dir DIR draws its art, " + shown +
                                "/MEMBER one member");
  return true;
}

}  // namespace

const char* ending(Output o) {
  switch (o) {
    case Output::png: return ".png";
    case Output::dump: return ".dump";
    default: return ".txt";
  }
}

std::string claim_name(std::set<std::string>& taken, const std::string& stem, const char* end) {
  std::string name = stem + end;
  for (int n = 2; taken.count(name); ++n) name = stem + "." + std::to_string(n) + end;
  taken.insert(name);
  return name;
}

std::vector<Job> plan_jobs(const Options& o, const std::string& stdin_copy,
                           PlanMessages& messages) {
  std::vector<Job> jobs;
  std::set<std::string> taken;
  for (const std::string& file : o.files) {
    if (plan_pack(file, file == "-" ? stdin_copy : file, o, taken, jobs, messages)) continue;
    Job job;
    job.input = file == "-" ? stdin_copy : file;
    job.shown = file == "-" ? "-" : printable_name(file);
    if (o.to_dir) {
      const std::string base = base_name(file);
      const std::string name = claim_name(taken, base, ending(o.output));
      if (name != base + ending(o.output))
        messages.notes.push_back(job.shown + " is written as " + printable_name(name) +
                                 ", since " + printable_name(base + ending(o.output)) +
                                 " is another FILE's");
      job.output = o.out_dir + "/" + name;
    } else if (o.output == Output::png && o.png_path != "-") {
      job.output = o.png_path;
    }
    jobs.push_back(job);
  }
  return jobs;
}

bool run_job(const Job& job, const Drawing& d, void (*on_read_error)(int dos_error),
             std::string& error, std::string& note) {
  Picture p;
  // A member (a pack's, or PACK.zip/MEMBER) is read to at most kMaxMemberBytes.
  dosfs::set_pack_path_read(dosfs::PackPathRead{kMaxMemberBytes, job.member_index});
  dosfs::clear_pack_path_read_cut();
  dosfs::pack_fault_clear();
  bool drawn = d.as_stdout ? draw_as_stdout(job.input, job.shown, p, error)
                           : draw_as_viewer(job.input, job.shown, d.tall, on_read_error, p, error);
  if (!drawn) return false;
  // A drawing ends at an end-of-file mark; the member is still read to its end (or its
  // bound), so that a checksum or size that does not hold fails it.
  const dosfs::DosError rest = dosfs::pack_path_read_rest();
  if (rest != dosfs::kOk) {
    error = "cannot read " + job.shown + ": " + dos_error_text(rest);
    return false;
  }
  if (p.rows_dropped)
    note = job.shown + ": only the last " + std::to_string(kMaxTallRows) +
           " rows that scrolled off are shown";
  if (dosfs::pack_path_read_was_cut())
    note += (note.empty() ? job.shown + ":" : ";") + " only the first " +
            std::to_string(kMaxMemberBytes) + " bytes of the member are drawn";
  if (!job.folders.empty() && !make_folders(job.folder_root, job.folders, error)) return false;
  if (!job.output.empty()) {
    return safe_output::write_file(
        job.output, [&](FILE* out, std::string& why) { return print_picture(p, d, out, why); },
        error);
  }
  errno = 0;
  bool ok = print_picture(p, d, stdout, error);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    error = std::string("cannot write to standard output") + (errno ? ": " : "") +
            (errno ? std::strerror(errno) : "");
    std::clearerr(stdout);
    return false;
  }
  return ok;
}

}  // namespace am_render
