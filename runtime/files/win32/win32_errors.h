// How Win32 errors (GetLastError) become host error numbers:
//
//   ERROR_FILE_NOT_FOUND                         2 file not found
//   ERROR_PATH_NOT_FOUND, ERROR_BAD_PATHNAME,
//   ERROR_DIRECTORY, ERROR_INVALID_DRIVE          3 path not found
//   ERROR_TOO_MANY_OPEN_FILES                     4 too many open files
//   ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT      5 access denied
//   ERROR_INVALID_HANDLE                          6 invalid handle
//   ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY    8 not enough memory
//   ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION 32 sharing or lock conflict
//   ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL      39 disk full
//   ERROR_NOT_SUPPORTED                          50 not supported
//   ERROR_INVALID_PARAMETER, ERROR_NOT_LOCKED,
//   ERROR_NEGATIVE_SEEK                          87 invalid parameter
//   ERROR_INVALID_NAME                          123 invalid name
//   ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS     183 already exists
//   ERROR_FILENAME_EXCED_RANGE                  206 name too long
//   anything else                                31 general failure
#ifndef Q9_RUNTIME_FILES_WIN32_WIN32_ERRORS_H_
#define Q9_RUNTIME_FILES_WIN32_WIN32_ERRORS_H_

#include <cstdint>
#include <string>

#include "q9dos/host_errors.hpp"

namespace q9dos {

// HostErrorFromWin32(error) (q9dos/host_errors.hpp) reads this table.

// Maps `error`, records the failure (runtime/files/os_failure.h) and returns the
// host error.
int Win32Failure(const char* call, const std::string& path, uint32_t error, int line);

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_WIN32_WIN32_ERRORS_H_
