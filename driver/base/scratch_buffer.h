// base: per-thread memory that every driver layer may use while it answers
// a call. May use host/ only.
//
// A block of memory for short answer texts that a call builds and hands to
// the host before it returns. Each thread has its own block, so calls on
// different files in different threads never share one.
#ifndef Q9_DRIVER_BASE_SCRATCH_BUFFER_H_
#define Q9_DRIVER_BASE_SCRATCH_BUFFER_H_

#include <cstdint>

namespace q9dos {

// Returns the calling thread's block with room for at least `n` bytes, or
// null when it cannot grow. The block grows to `n` with its low eight bits
// set (capacities 255, 511, ...), keeping its contents; a failed growth
// leaves block and capacity as they were.
void* ScratchBuffer(uint32_t n);

// Frees the calling thread's block; the next request allocates anew.
void ReleaseScratchBuffer();

// Bytes usable in the calling thread's block; 0 when it has none.
uint32_t ScratchBufferCapacity();

}  // namespace q9dos

#endif  // Q9_DRIVER_BASE_SCRATCH_BUFFER_H_
