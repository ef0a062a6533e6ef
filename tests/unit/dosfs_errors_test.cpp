/*
 * Checks how host errno values turn into DOS error numbers. One table runs each errno through the
 * translations for opening a file, using a directory, reading and writing, which need nothing but
 * the number. A second test covers the translation that also takes a path and tells a missing file
 * from a missing directory.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "dosfs.h"
#include "temp_dir.h"

using namespace dosfs;

namespace {

// One errno with the four answers expected for it, one for each kind of operation that may have
// failed.
struct ErrnoCase {
  int err;
  DosError as_file, as_directory, on_read, on_write;
};

}  // namespace

TEST(DosfsErrors, HostErrorsBecomeDosNumbers) {
  // ENOENT shows why the operation matters: file not found for a file, path not found for a
  // directory, and a disk error when reading or writing.
  const ErrnoCase cases[] = {
      {ENOENT, kFileNotFound, kPathNotFound, kDiskReadError, kDiskWriteError},
      {ENOTDIR, kPathNotFound, kPathNotFound, kPathNotFound, kPathNotFound},
      {ENAMETOOLONG, kPathNotFound, kPathNotFound, kPathNotFound, kPathNotFound},
      {ELOOP, kPathNotFound, kPathNotFound, kPathNotFound, kPathNotFound},
      {EMFILE, kTooManyOpenFiles, kTooManyOpenFiles, kTooManyOpenFiles, kTooManyOpenFiles},
      {ENFILE, kTooManyOpenFiles, kTooManyOpenFiles, kTooManyOpenFiles, kTooManyOpenFiles},
      {EACCES, kAccessDenied, kAccessDenied, kAccessDenied, kAccessDenied},
      {EPERM, kAccessDenied, kAccessDenied, kAccessDenied, kAccessDenied},
      {EROFS, kAccessDenied, kAccessDenied, kAccessDenied, kAccessDenied},
      {EISDIR, kAccessDenied, kAccessDenied, kAccessDenied, kAccessDenied},
      {EIO, kDiskReadError, kDiskReadError, kDiskReadError, kDiskWriteError},
      {ENOSPC, kDiskWriteError, kDiskWriteError, kDiskWriteError, kDiskWriteError},
      {EDQUOT, kDiskWriteError, kDiskWriteError, kDiskWriteError, kDiskWriteError},
      {EFBIG, kDiskWriteError, kDiskWriteError, kDiskWriteError, kDiskWriteError},
      {ENODEV, kInvalidDrive, kInvalidDrive, kInvalidDrive, kInvalidDrive},
      {EBADF, kInvalidHandle, kInvalidHandle, kInvalidHandle, kInvalidHandle},
      {EINVAL, kAccessDenied, kAccessDenied, kDiskReadError, kDiskWriteError},
  };
  for (const ErrnoCase& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(dos_error_from_errno(c.err, false), c.as_file);
    EXPECT_EQ(dos_error_from_errno(c.err, true), c.as_directory);
    EXPECT_EQ(dos_read_error_from_errno(c.err), c.on_read);
    EXPECT_EQ(dos_write_error_from_errno(c.err), c.on_write);
  }
}

TEST(DosfsErrors, MissingFileIsPathNotFoundWhenItsDirectoryIsMissingToo) {
  testing_support::TempDir temp("dosfs_err");
  const std::string& d = temp.path();
  EXPECT_EQ(dos_error_for_path(ENOENT, d + "/nofile"), kFileNotFound);
  EXPECT_EQ(dos_error_for_path(ENOENT, d + "/nodir/nofile"), kPathNotFound);
  // A bare name has no directory part that could be missing, so it stays file not found.
  EXPECT_EQ(dos_error_for_path(ENOENT, "nofile"), kFileNotFound);
  // The directory is missing here too, but EACCES keeps its own meaning.
  EXPECT_EQ(dos_error_for_path(EACCES, d + "/nodir/nofile"), kAccessDenied);
}
