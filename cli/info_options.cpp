// --help and --version on standard output, before anything else of the program runs.
#include "info_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "am_version.h"

namespace cli {

namespace {

constexpr int kWriteFailed = 1;

// Writes `text` whole to standard output; a short write or a failed flush (a full disk, a
// closed pipe) is reported, so a failure never looks like success.
int print_all(const std::string& text, const char* name) {
  errno = 0;
  bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  ok = std::fflush(stdout) == 0 && ok;
  if (ok) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", name,
               errno ? std::strerror(errno) : "write error");
  return kWriteFailed;
}

}  // namespace

int print_help(const ProgramInfo& info) { return print_all(info.usage, info.name); }

int print_version(const ProgramInfo& info) {
  return print_all(std::string(info.name) + " " + AM_KIT_VERSION + "\n", info.name);
}

int answer_info_option(int argc, char** argv, const ProgramInfo& info) {
  if (argc < 2 || argv[1] == nullptr) return kNotAnswered;
  if (std::strcmp(argv[1], "--help") == 0) return print_help(info);
  if (std::strcmp(argv[1], "--version") == 0) return print_version(info);
  return kNotAnswered;
}

}  // namespace cli
