/*
 * Turns a GetLastError() code into a host error number with one fixed switch, and sends a failed
 * Win32 call to the shared failure recorder with both numbers attached.
 */
#include "runtime/files/win32/win32_errors.h"

#include <windows.h>

#include "host/host_errors.h"
#include "runtime/files/os_failure.h"

namespace q9dos {

// Several Win32 codes fold into one host error. For example, ERROR_SHARING_VIOLATION from
// CreateFileA and ERROR_LOCK_VIOLATION from LockFile both become kErrSharingViolation, so callers
// see one conflict number for opens and for locks. Any code not listed, 0 included, becomes
// kErrGeneralFailure.
int HostErrorFromWin32(uint32_t error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kErrFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
      return kErrPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kErrTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return kErrAccessDenied;
    case ERROR_INVALID_HANDLE:
      return kErrInvalidHandle;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kErrNotEnoughMemory;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kErrSharingViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return kErrDiskFull;
    case ERROR_NOT_SUPPORTED:
      return kErrNotSupported;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NOT_LOCKED:
    case ERROR_NEGATIVE_SEEK:
      return kErrInvalidParameter;
    case ERROR_INVALID_NAME:
      return kErrInvalidName;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kErrAlreadyExists;
    case ERROR_FILENAME_EXCED_RANGE:
      return kErrNameTooLong;
    default:
      return kErrGeneralFailure;
  }
}

// Records the raw Win32 code (cast to int) beside the mapped host error, with the call name, path
// and source line. It returns the host error, so a caller can return its result directly.
int Win32Failure(const char* call, const std::string& path, uint32_t error, int line) {
  return RecordOsFailure(call, path, static_cast<int>(error), HostErrorFromWin32(error),
                         line);
}

}  // namespace q9dos
