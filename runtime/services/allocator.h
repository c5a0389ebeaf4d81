// runtime/services: the driver services other than files and records:
// memory, strings, errors, bookkeeping, clock, trace log, profile, names and
// module start-up. May use host/, runtime/platform and runtime/files.
//
// The host's memory services (Qor$Alloc, Qor$AllocZero, Qor$Realloc,
// Qor$Free), over the memory table in force (q9dos/host_services.hpp:
// MemoryServices, SetMemoryServices); at start-up the runtime's own, over
// the C heap.
//
// Decisions of this runtime:
// - A request for 0 bytes gets a block of 1 byte, so a null result always
//   means failure.
// - Qor$AllocZero clears the block the table gives.
// - Qor$Realloc(null, n) allocates; Qor$Realloc(block, 0) keeps a 1-byte
//   block (it never frees behind the caller's back). When a reallocation
//   fails the old block stays valid and unchanged.
// - Qor$Free(null) does nothing.
#ifndef Q9_RUNTIME_SERVICES_ALLOCATOR_H_
#define Q9_RUNTIME_SERVICES_ALLOCATOR_H_

#include "host/driver_services.h"
#include "q9dos/host_services.hpp"

#endif  // Q9_RUNTIME_SERVICES_ALLOCATOR_H_
