#include "am_render_jobs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "am_render_info.h"
#include "am_render_look.h"
#include "am_render_pack.h"
#include "dosfs_pack.h"
#include "printable_name.h"
#include "safe_output.h"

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
    default: return write_picture_png(p, d.png, out, error);
  }
}

// A file that is read, by what it is (device and inode), not by the name it was given.
struct ReadFile {
  dev_t dev;
  ino_t ino;
  std::string shown;
};

// The host files the FILEs read (host_file_of).
std::vector<ReadFile> files_read(const Options& o) {
  std::vector<ReadFile> read;
  for (const std::string& file : o.files) {
    if (file == "-") continue;  // read from a copy of our own
    const std::string host = host_file_of(file);  // "city.ans" may open CITY.ANS
    struct stat st;
    if (stat(host.c_str(), &st) == 0) read.push_back({st.st_dev, st.st_ino, printable_name(host)});
  }
  return read;
}

// Drops every job whose output is a file some FILE reads (by its own name, a link or another
// path): writing it would replace the art with its picture, or a pack with one member's.
void keep_inputs_whole(const Options& o, std::vector<Job>& jobs, PlanMessages& messages) {
  const std::vector<ReadFile> read = files_read(o);
  std::vector<Job> kept;
  kept.reserve(jobs.size());
  for (Job& job : jobs) {
    struct stat st;
    const ReadFile* hit = nullptr;
    if (!job.output.empty() && stat(job.output.c_str(), &st) == 0)
      for (const ReadFile& r : read)
        if (r.dev == st.st_dev && r.ino == st.st_ino) hit = &r;
    if (hit == nullptr)
      kept.push_back(std::move(job));
    else
      messages.failures.push_back("will not replace " + printable_name(job.output) +
                                  ": it is " + hit->shown + ", which is drawn");
  }
  jobs = std::move(kept);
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

// The look of `job` in drawing `d` (its record read through `records` when it decides
// any of it) on the picture and the PNG's look; false when the record cannot be read.
bool apply_look(const Job& job, const Drawing& d, dosfs::MemberRead& records, Picture& p,
                PngLook& png, std::string& error) {
  dosfs::SauceRecord record;
  bool found = false;
  if (look_needs_record(d.look, d.output) && !read_job_record(job, records, record, found, error))
    return false;
  const Look look = look_of(d.look, d.output, found ? &record : nullptr);
  p.bright_backgrounds = look.bright_backgrounds;
  png.font_width = look.font_width;
  png.dos_aspect = look.dos_aspect;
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
      job.out_dir = o.out_dir;
      job.in_dir = name;
      job.output = o.out_dir + "/" + name;
    } else if (o.output == Output::png && o.png_path != "-") {
      job.output = o.png_path;
    }
    jobs.push_back(job);
  }
  keep_inputs_whole(o, jobs, messages);
  return jobs;
}

bool run_job(const Job& job, const Drawing& d, const JobReads& reads,
             void (*on_read_error)(int dos_error), std::string& error, std::string& note) {
  Picture p;
  // A member (a pack's, or PACK.zip/MEMBER) is read to at most kMaxMemberBytes.
  reads.drawing->max_bytes = kMaxMemberBytes;
  const Source src{job.input, job.member_index, reads.drawing};
  dosfs::pack_fault_clear();
  bool drawn = d.as_stdout ? draw_as_stdout(src, job.shown, p, error)
                           : draw_as_viewer(src, job.shown, d.tall, on_read_error, p, error);
  if (!drawn) return false;
  Drawing as_drawn = d;
  if (!apply_look(job, d, *reads.record, p, as_drawn.png, error)) return false;
  if (p.rows_dropped)
    note = job.shown + ": only the last " + std::to_string(kMaxTallRows) +
           " rows that scrolled off are shown";
  if (p.member_cut)
    note += (note.empty() ? job.shown + ":" : ";") + " only the first " +
            std::to_string(kMaxMemberBytes) + " bytes of the member are drawn";
  const safe_output::Writer write = [&](FILE* out, std::string& why) {
    return print_picture(p, as_drawn, out, why);
  };
  if (!job.in_dir.empty())
    return safe_output::write_file_under(job.out_dir, job.in_dir, write, error);
  if (!job.output.empty()) return safe_output::write_file(job.output, write, error);
  errno = 0;
  bool ok = print_picture(p, as_drawn, stdout, error);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    error = std::string("cannot write to standard output") + (errno ? ": " : "") +
            (errno ? std::strerror(errno) : "");
    std::clearerr(stdout);
    return false;
  }
  return ok;
}

}  // namespace am_render
