// What a host reads of the runtime's errors, in namespace q9dos: the error a
// driver reported on the calling thread, the text of a host error number,
// the operating-system failure behind the last failed file service, and the
// host error number of an operating-system error, so that a program reports
// its own failures in the numbers the runtime uses.
//
//   driver.Entry()(OP_OPEN, &decl, args);
//   if (HostError() != 0) report(DescribeHostError(HostError()));
#ifndef Q9DOS_HOST_ERRORS_HPP_
#define Q9DOS_HOST_ERRORS_HPP_

#include <cstdint>
#include <string>

#include "q9dos/export.h"
#include "q9dos/records.hpp"

namespace q9dos {

// The calling thread's error state: the last error number a driver reported
// (0 after Qor$clearerror) and the file it reported it for (may be null).
Q9_RUNTIME_API int32_t HostError();
Q9_RUNTIME_API FileDecl* HostErrorFile();

// The text of a host error number ("file not found"); "host error N" for a
// number without one.
Q9_RUNTIME_API std::string HostErrorMessage(int error);
// "N (text)", the form every user-facing report uses.
Q9_RUNTIME_API std::string DescribeHostError(int error);

// The last operating-system failure of a file service on the calling thread:
// which call failed, on what path, with which raw error and which host
// error it became. Plain arrays, so that the runtime's per-thread copy needs
// no destructor.
struct OsFailure {
  char call[24] = {};   // the OS routine: "open", "pwrite", "CreateFileA"
  char path[260] = {};  // the file's name when known, cut to fit
  int os_error = 0;     // errno or GetLastError()
  int host_error = 0;   // what the service reported
  int line = 0;         // source line of the call
};
// All zero when no file service has failed on this thread.
Q9_RUNTIME_API OsFailure LastOsFailure();

#if defined(_WIN32)
// The host error for a GetLastError() value.
Q9_RUNTIME_API int HostErrorFromWin32(uint32_t error);
#else
// The host error for `err` (an errno value) met on `path`, which may be
// empty: ENOENT reads as 3 (path not found) when the folder that should hold
// `path` is missing, else as 2.
Q9_RUNTIME_API int HostErrorFromErrno(int err, const std::string& path);
#endif

}  // namespace q9dos

#endif  // Q9DOS_HOST_ERRORS_HPP_
