#include "runtime/services/allocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace q9dos {

namespace {

std::atomic<uint64_t> g_allocations{0};
std::atomic<int64_t> g_outstanding{0};
std::atomic<uint64_t> g_faults_fired{0};
// Requests left before the planned fault; 0 means no plan.
std::atomic<uint64_t> g_countdown{0};
std::atomic<bool> g_persist{false};

// True when the fault plan refuses this request.
bool RefuseRequest() {
  uint64_t left = g_countdown.load();
  while (left != 0) {
    if (left == 1) {
      if (g_persist.load()) {
        g_faults_fired.fetch_add(1);
        return true;
      }
      if (g_countdown.compare_exchange_weak(left, 0)) {
        g_faults_fired.fetch_add(1);
        return true;
      }
    } else if (g_countdown.compare_exchange_weak(left, left - 1)) {
      return false;
    }
  }
  return false;
}

size_t AtLeastOne(size_t size) { return size == 0 ? 1 : size; }

void* NewBlock(size_t size, bool zero) {
  if (RefuseRequest()) return nullptr;
  void* block = zero ? std::calloc(1, AtLeastOne(size))
                     : std::malloc(AtLeastOne(size));
  if (block == nullptr) return nullptr;
  g_allocations.fetch_add(1);
  g_outstanding.fetch_add(1);
  return block;
}

}  // namespace

void FailAllocation(uint64_t nth, bool persist) {
  g_persist.store(persist);
  g_countdown.store(nth);
}

void ClearAllocationFault() { FailAllocation(0, false); }
uint64_t AllocationFaultsFired() { return g_faults_fired.load(); }
uint64_t AllocationCount() { return g_allocations.load(); }
int64_t OutstandingBlocks() { return g_outstanding.load(); }

extern "C" {

void* Qor$Alloc(size_t size) { return NewBlock(size, /*zero=*/false); }

void* Qor$AllocZero(size_t size) { return NewBlock(size, /*zero=*/true); }

void* Qor$Realloc(void* block, size_t size) {
  if (block == nullptr) return NewBlock(size, /*zero=*/false);
  if (RefuseRequest()) return nullptr;
  void* moved = std::realloc(block, AtLeastOne(size));
  if (moved == nullptr) return nullptr;
  g_allocations.fetch_add(1);
  return moved;
}

void Qor$Free(void* block) {
  if (block == nullptr) return;
  g_outstanding.fetch_sub(1);
  std::free(block);
}

}  // extern "C"

}  // namespace q9dos
