// The memory services that tests and benchmarks put in force: a table
// (q9dos/host_services.hpp: MemoryServices) that counts the blocks the
// driver and the runtime make and fails requests by plan, passing the rest
// on to the table it took over from. It is in force from before main in
// every program that uses these functions, so that every block is counted
// from its making to its freeing.
//
// A request is a call of the table's alloc or resize: every Qor$Alloc,
// Qor$AllocZero and Qor$Realloc. Each counts for the fault plan and, when it
// succeeds, for AllocationCount. A block counts as outstanding from the
// request that made it (Qor$Alloc, Qor$AllocZero, Qor$Realloc of null) until
// Qor$Free; resizing a block leaves the count alone. Counters and the plan
// are process-wide and safe to use from any thread.
#ifndef Q9_RUNTIME_TESTING_ALLOCATION_FAULTS_H_
#define Q9_RUNTIME_TESTING_ALLOCATION_FAULTS_H_

#include <cstdint>

#include "host/driver_services.h"

namespace q9dos {

// Makes the `nth` request from now fail (1 = the very next one). With
// `persist` every later request fails too, until ClearAllocationFault.
// An `nth` of 0 clears the plan.
void FailAllocation(uint64_t nth, bool persist);
void ClearAllocationFault();
// Requests refused by the fault plan since start-up.
uint64_t AllocationFaultsFired();

// Successful requests since start-up.
uint64_t AllocationCount();
// Blocks made and not yet freed.
int64_t OutstandingBlocks();

}  // namespace q9dos

#endif  // Q9_RUNTIME_TESTING_ALLOCATION_FAULTS_H_
