#include "runtime/testing/allocation_faults.h"

#include <atomic>

#include "q9dos/host_services.hpp"

namespace q9dos {

namespace {

std::atomic<uint64_t> g_allocations{0};
std::atomic<int64_t> g_outstanding{0};
std::atomic<uint64_t> g_faults_fired{0};
// Requests left before the planned fault; 0 means no plan.
std::atomic<uint64_t> g_countdown{0};
std::atomic<bool> g_persist{false};

// The table this one took over from, which makes and frees the blocks.
const MemoryServices* g_underlying = nullptr;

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

void* CountedAlloc(size_t size) {
  if (RefuseRequest()) return nullptr;
  void* block = g_underlying->alloc(size);
  if (block == nullptr) return nullptr;
  g_allocations.fetch_add(1);
  g_outstanding.fetch_add(1);
  return block;
}

void* CountedResize(void* block, size_t size) {
  if (RefuseRequest()) return nullptr;
  void* moved = g_underlying->resize(block, size);
  if (moved == nullptr) return nullptr;
  g_allocations.fetch_add(1);
  return moved;
}

void CountedRelease(void* block) {
  g_outstanding.fetch_sub(1);
  g_underlying->release(block);
}

constexpr MemoryServices kCountingServices = {sizeof(MemoryServices), CountedAlloc,
                                              CountedResize, CountedRelease};

bool PutInForce() {
  g_underlying = SetMemoryServices(&kCountingServices);
  return true;
}

// Before main: no block exists yet that a later Qor$Free could hand to this
// table uncounted.
const bool g_in_force = PutInForce();

}  // namespace

void FailAllocation(uint64_t nth, bool persist) {
  g_persist.store(persist);
  g_countdown.store(nth);
}

void ClearAllocationFault() { FailAllocation(0, false); }
uint64_t AllocationFaultsFired() { return g_faults_fired.load(); }
uint64_t AllocationCount() { return g_allocations.load(); }
int64_t OutstandingBlocks() { return g_outstanding.load(); }

}  // namespace q9dos
