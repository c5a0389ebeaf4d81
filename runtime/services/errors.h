// The text of each host error number (host/host_errors.h), from one table.
// Numbers outside the table read "host error N".
#ifndef Q9_RUNTIME_SERVICES_ERRORS_H_
#define Q9_RUNTIME_SERVICES_ERRORS_H_

#include <string>

#include "host/export.h"

namespace q9dos {

Q9_RUNTIME_API std::string HostErrorMessage(int error);
// "N (message)", the form every user-facing report uses.
Q9_RUNTIME_API std::string DescribeHostError(int error);

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_ERRORS_H_
