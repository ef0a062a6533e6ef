// A folder that takes no new file while the files already in it may still be written, for
// the tests of the in-place rewrite. Root may create files anywhere, so as root the test's
// body runs in a child as nobody, with the folder root's and the files nobody's; otherwise
// the folder is made read-only for the time of the body.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process in `dir` (made current there), unable to create a file in
// `dir` but able to write each of `files` in it. Returns the child's exit status (body's
// result, or the code it exited with), -1 when it did not exit.
inline int run_in_read_only_folder(const std::string& dir, const std::vector<std::string>& files,
                                   const std::function<int()>& body) {
  const bool root = geteuid() == 0;
  for (const std::string& f : files) {
    std::string path = dir + "/" + f;
    if (root && chown(path.c_str(), kNobody, kNobody) != 0) return -1;
    if (chmod(path.c_str(), 0644) != 0) return -1;
  }
  if (chmod(dir.c_str(), root ? 0755 : 0555) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(98);
    if (chdir(dir.c_str()) != 0) _exit(97);
    _exit(body());
  }
  int status = 0;
  pid_t done = waitpid(pid, &status, 0);
  chmod(dir.c_str(), 0755);
  if (done != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
