/*
 * Maps errno values from the POSIX file services to host error numbers, and records each failure
 * with both numbers. Only ENOENT depends on the path: the parent folder is checked to choose
 * between file not found and path not found.
 */
#include "runtime/files/posix/posix_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "host/host_errors.h"
#include "runtime/files/os_failure.h"

namespace q9dos {

namespace {

// Whether the folder that would hold `path` exists.
bool ParentExists(const std::string& path) {
  // "a/b.txt" gives the parent "a" and "/b.txt" gives "/". A bare name lives in the current
  // folder, which is taken to exist.
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // the current folder
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int HostErrorFromErrno(int err, const std::string& path) {
  // This is tested before the switch because, where EWOULDBLOCK equals EAGAIN, a second case label
  // with the same value would not compile.
  if (err == EWOULDBLOCK) return kErrSharingViolation;  // EAGAIN's twin
  switch (err) {
    case ENOENT:
      return ParentExists(path) ? kErrFileNotFound : kErrPathNotFound;
    case ENOTDIR:
    case ELOOP:
      return kErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return kErrAccessDenied;
    case EBADF:
      return kErrInvalidHandle;
    case ENOMEM:
      return kErrNotEnoughMemory;
    case EINVAL:
      return kErrInvalidParameter;
    case ENAMETOOLONG:
      return kErrNameTooLong;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrDiskFull;
    case EAGAIN:
    case EDEADLK:
      return kErrSharingViolation;
    case EEXIST:
      return kErrAlreadyExists;
    default:
      return kErrGeneralFailure;
  }
}

// The raw errno and its mapped host error are stored together, and the host error is returned.
int PosixFailure(const char* call, const std::string& path, int err, int line) {
  return RecordOsFailure(call, path, err, HostErrorFromErrno(err, path), line);
}

}  // namespace q9dos
