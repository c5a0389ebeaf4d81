// The text of each host error number (host/host_errors.h), from one table:
// HostErrorMessage and DescribeHostError (q9dos/host_errors.hpp). Numbers
// outside the table read "host error N".
#ifndef Q9_RUNTIME_SERVICES_ERRORS_H_
#define Q9_RUNTIME_SERVICES_ERRORS_H_

#include "q9dos/host_errors.hpp"

#endif  // Q9_RUNTIME_SERVICES_ERRORS_H_
