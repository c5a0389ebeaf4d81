// How POSIX errors become host error numbers. One table for every service:
//
//   ENOENT                       2 file not found, or 3 path not found when
//                                  the folder that should hold it is missing
//   ENOTDIR, ELOOP               3 path not found
//   EMFILE, ENFILE               4 too many open files
//   EACCES, EPERM, EISDIR,
//   EROFS, ETXTBSY               5 access denied
//   EBADF                        6 invalid handle
//   ENOMEM                       8 not enough memory
//   EINVAL                      87 invalid parameter
//   ENAMETOOLONG               206 name too long
//   ENOSPC, EDQUOT, EFBIG       39 disk full
//   EAGAIN, EWOULDBLOCK, EDEADLK 32 sharing or lock conflict
//   EEXIST                     183 already exists
//   EIO and anything else       31 general failure
//
// A lock request refused with EACCES is a conflict too (POSIX lets fcntl say
// either); the lock code treats it so before it reaches this table.
#ifndef Q9_RUNTIME_FILES_POSIX_POSIX_ERRORS_H_
#define Q9_RUNTIME_FILES_POSIX_POSIX_ERRORS_H_

#include <string>

#include "q9dos/host_errors.hpp"

namespace q9dos {

// HostErrorFromErrno(err, path) (q9dos/host_errors.hpp) reads this table.

// Maps `err`, records the failure (runtime/files/os_failure.h) and returns the
// host error.
int PosixFailure(const char* call, const std::string& path, int err, int line);

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_POSIX_POSIX_ERRORS_H_
