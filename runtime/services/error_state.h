// The host's error state (Qor$seterror, Qor$SetErrorFile, Qor$clearerror)
// and its accessors for host programs (q9dos/host_errors.hpp: HostError,
// HostErrorFile).
//
// Decisions of this runtime: the state is per thread and holds the last
// error number and the file it was reported for. Qor$seterror replaces the
// number and keeps the file; Qor$SetErrorFile replaces the file (null
// allowed); Qor$clearerror sets the number to 0 and the file to null.
#ifndef Q9_RUNTIME_SERVICES_ERROR_STATE_H_
#define Q9_RUNTIME_SERVICES_ERROR_STATE_H_

#include "host/driver_services.h"
#include "q9dos/host_errors.hpp"

#endif  // Q9_RUNTIME_SERVICES_ERROR_STATE_H_
