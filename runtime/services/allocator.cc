/*
 * Routes the four memory services through the table in g_memory. That table starts as
 * kHeapServices over the C heap and can be swapped at any time by SetMemoryServices. AtLeastOne
 * raises every request of 0 bytes to 1 before the table sees it.
 */
#include "runtime/services/allocator.h"

#include <cstdlib>
#include <cstring>

namespace q9dos {

namespace {

void* MallocBlock(size_t size) { return std::malloc(size); }
void* ReallocBlock(void* block, size_t size) { return std::realloc(block, size); }
void FreeBlock(void* block) { std::free(block); }

constexpr MemoryServices kHeapServices = {sizeof(MemoryServices), MallocBlock,
                                          ReallocBlock, FreeBlock};

const MemoryServices* g_memory = &kHeapServices;

size_t AtLeastOne(size_t size) { return size == 0 ? 1 : size; }

}  // namespace

const MemoryServices* SetMemoryServices(const MemoryServices* services) {
  const MemoryServices* previous = g_memory;
  // A null argument restores the heap table instead of storing null, so the services below can
  // always call through g_memory. The table it replaces is returned so the caller can put it back
  // later.
  g_memory = services != nullptr ? services : &kHeapServices;
  return previous;
}

extern "C" {

void* Qor$Alloc(size_t size) { return g_memory->alloc(AtLeastOne(size)); }

void* Qor$AllocZero(size_t size) {
  const size_t bytes = AtLeastOne(size);
  void* block = g_memory->alloc(bytes);
  if (block != nullptr) std::memset(block, 0, bytes);
  return block;
}

void* Qor$Realloc(void* block, size_t size) {
  if (block == nullptr) return Qor$Alloc(size);
  return g_memory->resize(block, AtLeastOne(size));
}

void Qor$Free(void* block) {
  if (block != nullptr) g_memory->release(block);
}

}  // extern "C"

}  // namespace q9dos
