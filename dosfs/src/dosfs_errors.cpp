// Host errno to DOS error numbers.
//
//   host errno                                   DOS
//   ENOENT                                       2 file not found (3 for a directory,
//                                                  or when the parent is missing too)
//   ENOTDIR, ENAMETOOLONG, ELOOP, ESTALE,
//   EILSEQ (a name the file system cannot hold)  3 path not found
//   EMFILE, ENFILE                               4 too many open files
//   EACCES, EPERM, EROFS, EISDIR, ETXTBSY,
//   EBUSY, EEXIST, ENOTEMPTY                     5 access denied
//   EBADF                                        6 invalid handle
//   ENOMEM                                       8 not enough memory
//   ENODEV, ENXIO                                15 invalid drive (the device is not there)
//   EXDEV                                        17 not same device
//   EIO                                          100 disk read error (101 on a write)
//   ENOSPC, EDQUOT, EFBIG                        101 disk write error
//   anything else                                5 for a name operation, 100 for a read,
//                                                  101 for a write
#include <cerrno>
#include <sys/stat.h>

#include "dosfs.h"

namespace dosfs {

namespace {

// The entries of the table that do not depend on the kind of operation; 0 for the rest.
int common_mapping(int err) {
  switch (err) {
    case 0:
      return kOk;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
#ifdef ESTALE
    case ESTALE:
#endif
    case EILSEQ:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case EEXIST:
    case ENOTEMPTY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kNotEnoughMemory;
    case ENODEV:
    case ENXIO:
      return kInvalidDrive;
    case EXDEV:
      return kNotSameDevice;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return kDiskWriteError;
    default:
      return -1;
  }
}

}  // namespace

DosError dos_error_from_errno(int err, bool directory_op) {
  if (err == ENOENT) return directory_op ? kPathNotFound : kFileNotFound;
  if (err == EIO) return kDiskReadError;
  int m = common_mapping(err);
  return m >= 0 ? static_cast<DosError>(m) : kAccessDenied;
}

DosError dos_error_for_path(int err, const std::string& path) {
  if (err != ENOENT) return dos_error_from_errno(err, false);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return kFileNotFound;
  struct stat st;
  std::string parent = path.substr(0, slash);
  if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
  return kFileNotFound;
}

DosError dos_read_error_from_errno(int err) {
  if (err == EIO) return kDiskReadError;
  int m = common_mapping(err);
  return m > 0 ? static_cast<DosError>(m) : kDiskReadError;
}

DosError dos_write_error_from_errno(int err) {
  if (err == EIO) return kDiskWriteError;
  int m = common_mapping(err);
  return m > 0 ? static_cast<DosError>(m) : kDiskWriteError;
}

}  // namespace dosfs
