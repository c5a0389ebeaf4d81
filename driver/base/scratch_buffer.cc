#include "driver/base/scratch_buffer.h"

#include "host/driver_services.h"

namespace q9dos {

namespace {

struct Scratch {
  void* block;
  uint32_t capacity;
};

// Plain data, so it stays valid until the thread's storage goes away.
thread_local Scratch tls_scratch = {nullptr, 0};

// Frees a thread's block when the thread ends, so threads that never close
// a file do not leak theirs.
struct ScratchReleaseAtThreadEnd {
  ~ScratchReleaseAtThreadEnd() { ReleaseScratchBuffer(); }
};

void ReleaseAtThreadEnd() {
  thread_local ScratchReleaseAtThreadEnd release;
  (void)release;
}

}  // namespace

void* ScratchBuffer(uint32_t n) {
  Scratch& scratch = tls_scratch;
  if (n <= scratch.capacity) return scratch.block;
  const uint32_t capacity = n | 0xFFu;
  void* grown = Qor$Realloc(scratch.block, capacity);
  if (grown == nullptr) return nullptr;
  if (scratch.block == nullptr) ReleaseAtThreadEnd();
  scratch.block = grown;
  scratch.capacity = capacity;
  return grown;
}

void ReleaseScratchBuffer() {
  Scratch& scratch = tls_scratch;
  Qor$Free(scratch.block);
  scratch.block = nullptr;
  scratch.capacity = 0;
}

uint32_t ScratchBufferCapacity() { return tls_scratch.capacity; }

}  // namespace q9dos
