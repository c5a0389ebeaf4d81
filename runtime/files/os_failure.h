// The last operating-system failure of a file service on this thread: which
// call failed, on what path, with which raw OS error and which host error it
// became. The platform services record every failure here, so a host program
// can say more than the host error number alone.
#ifndef Q9_RUNTIME_FILES_OS_FAILURE_H_
#define Q9_RUNTIME_FILES_OS_FAILURE_H_

#include <string>

#include "host/export.h"

namespace q9dos {

// Plain arrays, so that the per-thread record needs no destructor.
struct OsFailure {
  char call[24] = {};  // the OS routine, "open", "pwrite", "CreateFileA"
  char path[260] = {}; // the file's name when known, cut to fit
  int os_error = 0;    // errno or GetLastError()
  int host_error = 0;  // what the service reported
  int line = 0;        // source line of the call
};

// Records a failure and returns its host error.
int RecordOsFailure(const char* call, const std::string& path, int os_error,
                    int host_error, int line);

// The last failure recorded on the calling thread (empty when none).
Q9_RUNTIME_API OsFailure LastOsFailure();

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_OS_FAILURE_H_
