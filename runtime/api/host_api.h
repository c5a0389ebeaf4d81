// The host API (q9dos/host_api.hpp), used unqualified inside the project.
#ifndef Q9_RUNTIME_API_HOST_API_H_
#define Q9_RUNTIME_API_HOST_API_H_

#include "host/opcodes.h"
#include "host/records.h"
#include "q9dos/host_api.hpp"
#include "runtime/api/driver_library.h"

#endif  // Q9_RUNTIME_API_HOST_API_H_
