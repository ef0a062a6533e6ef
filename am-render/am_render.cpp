// am-render: the command line. See am_render.h for what each form draws, and
// am_render_workers.h for how a collection is drawn several files at a time.
#include "am_render.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "am_render_info.h"
#include "am_render_jobs.h"
#include "am_render_options.h"
#include "am_render_stdin.h"
#include "am_render_workers.h"
#include "headless.h"  // colour_depth_from_env: the depth the viewer would use here
#include "printable_name.h"

namespace {

using am_render::kNothingDone;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "am-render: %s\n", what.c_str());
  am_render::remove_stdin_copy();
  std::exit(kNothingDone);
}

// The folder of --out-dir, made when it is not there yet.
void prepare_out_dir(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) fail(am_render::printable_name(dir) + " is not a folder");
    return;
  }
  if (mkdir(dir.c_str(), 0777) != 0)
    fail("cannot make the folder " + am_render::printable_name(dir) + ": " + std::strerror(errno));
}

// How many workers: -j, else one a core, never more than there are files.
int worker_count(const am_render::Options& o) {
  if (o.workers > 0) return o.workers;
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  return cores > 0 ? static_cast<int>(cores) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past a file-size limit is a write that fails (EFBIG), not the end of the process.
  signal(SIGXFSZ, SIG_IGN);
  am_render::end_cleanly_on_signals();
  am_render::Options o = am_render::parse_options(argc, argv);
  am_render::Drawing d;
  d.as_stdout = o.as_stdout;
  d.tall = o.tall;
  d.output = o.output;
  d.look = o.look;
  const bool to_stdout = !o.to_dir && !(o.output == am_render::Output::png && o.png_path != "-");
  if (o.depth_given)
    d.depth = o.depth;
  else if (to_stdout && isatty(STDOUT_FILENO))
    d.depth = console::colour_depth_from_env();  // as the viewer would show it here
  if (to_stdout && o.output == am_render::Output::png && isatty(STDOUT_FILENO))
    fail("will not write a PNG to a terminal (redirect standard output, or --png FILE)");
  // The font first, so a missing one costs no drawing.
  static console::RasterFonts fonts;
  std::string error;
  if (o.output == am_render::Output::png) {
    if (!am_render::load_png_fonts(fonts, error)) fail(am_render::printable_name(error));
    d.png.fonts = &fonts;
    d.png.scale = o.scale;
  }
  if (o.to_dir) prepare_out_dir(o.out_dir);
  std::string stdin_copy;
  for (const std::string& f : o.files)
    if (f == "-" && !am_render::copy_stdin(stdin_copy, error)) fail(error);
  am_render::PlanMessages plan;
  if (o.info && !o.to_dir) {
    std::vector<am_render::Job> files = am_render::plan_info_jobs(o, stdin_copy, plan);
    for (const std::string& n : plan.failures) std::fprintf(stderr, "am-render: %s\n", n.c_str());
    int status = am_render::print_info(files, o.json);
    am_render::remove_stdin_copy();
    if (status == am_render::kAllDone && !plan.failures.empty()) status = am_render::kSomeFailed;
    return status;
  }
  std::vector<am_render::Job> jobs = am_render::plan_jobs(o, stdin_copy, plan);
  for (const std::string& n : plan.notes) std::fprintf(stderr, "am-render: %s\n", n.c_str());
  for (const std::string& n : plan.failures) std::fprintf(stderr, "am-render: %s\n", n.c_str());
  // Nothing left to draw (every FILE failed in planning): no worker to start.
  if (jobs.empty()) {
    am_render::remove_stdin_copy();
    return kNothingDone;
  }
  const bool progress = o.to_dir && isatty(STDERR_FILENO);
  // Nothing to draw (a pack with no art, every FILE refused): no worker is started.
  am_render::Outcome done;
  if (!jobs.empty()) done = am_render::run_jobs(jobs, d, worker_count(o), progress);
  if (o.info && !am_render::write_index(jobs, d, o.out_dir, error)) {
    std::fprintf(stderr, "am-render: %s\n", error.c_str());
    ++done.failed;
  }
  am_render::remove_stdin_copy();
  if (!done.started || done.drawn == 0) return kNothingDone;
  return done.failed + plan.failures.size() > 0 ? am_render::kSomeFailed : am_render::kAllDone;
}
