// runtime/services: the driver services other than files and records:
// memory, strings, errors, bookkeeping, clock, trace log, profile, names and
// module start-up. May use host/, runtime/platform and runtime/files.
//
// The host's memory services (Qor$Alloc, Qor$AllocZero, Qor$Realloc,
// Qor$Free) and their test hooks.
//
// Decisions of this runtime:
// - Blocks come from the C heap. A request for 0 bytes gets a block of 1 byte,
//   so a null result always means failure.
// - Qor$Realloc(null, n) allocates; Qor$Realloc(block, 0) keeps a 1-byte
//   block (it never frees behind the caller's back). When a reallocation
//   fails the old block stays valid and unchanged.
// - Every request (Alloc, AllocZero, Realloc) counts for the fault plan and,
//   when it succeeds, for AllocationCount. A block counts as outstanding from
//   the request that made it (Alloc, AllocZero, Realloc of null) until
//   Qor$Free; resizing a block leaves the count alone.
// - Counters and the fault plan are process-wide and safe to use from any
//   thread.
#ifndef Q9_RUNTIME_SERVICES_ALLOCATOR_H_
#define Q9_RUNTIME_SERVICES_ALLOCATOR_H_

#include <cstdint>

#include "host/driver_services.h"
#include "host/export.h"

namespace q9dos {

// Makes the `nth` request from now fail (1 = the very next one). With
// `persist` every later request fails too, until ClearAllocationFault.
// An `nth` of 0 clears the plan.
Q9_RUNTIME_API void FailAllocation(uint64_t nth, bool persist);
Q9_RUNTIME_API void ClearAllocationFault();
// Requests refused by the fault plan since start-up.
Q9_RUNTIME_API uint64_t AllocationFaultsFired();

// Successful requests since start-up.
Q9_RUNTIME_API uint64_t AllocationCount();
// Blocks made through these services and not yet freed through Qor$Free.
Q9_RUNTIME_API int64_t OutstandingBlocks();

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_ALLOCATOR_H_
