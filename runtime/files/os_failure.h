// The last operating-system failure of a file service on this thread: which
// call failed, on what path, with which raw OS error and which host error it
// became. The platform services record every failure here, so a host program
// can say more than the host error number alone (q9dos/host_errors.hpp:
// OsFailure, LastOsFailure).
#ifndef Q9_RUNTIME_FILES_OS_FAILURE_H_
#define Q9_RUNTIME_FILES_OS_FAILURE_H_

#include <string>

#include "q9dos/host_errors.hpp"

namespace q9dos {

// Records a failure and returns its host error.
int RecordOsFailure(const char* call, const std::string& path, int os_error,
                    int host_error, int line);

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_OS_FAILURE_H_
