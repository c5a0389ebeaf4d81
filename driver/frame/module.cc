#include "driver/frame/module.h"

#include <iterator>

#include "driver/base/scratch_buffer.h"
#include "driver/frame/list_queue.h"

namespace q9dos {

namespace {

uintptr_t module_handle_value = 0;

const ModuleInitEntry kInitTable[] = {
    {5, ListQueueRoutine, ListQueueRoutine},
    {16, ScratchRoutine, ScratchRoutine},
};
static_assert(sizeof(ModuleInitEntry) == 4 + 2 * sizeof(void (*)(int)),
              "start-up entries are priority and two routines, packed");

const ModuleDescriptor kModule = {sizeof(ModuleDescriptor), std::begin(kInitTable),
                                  std::end(kInitTable)};

}  // namespace

void ScratchRoutine(int /*shutdown*/) {
  // Start-up wants no block and no capacity, shutdown wants the block freed:
  // releasing gives both, and frees rather than drops a block left over from
  // an earlier load of the library in this thread.
  ReleaseScratchBuffer();
}

int LibraryEntry(uintptr_t module_handle, uint32_t reason, void* /*reserved*/) {
  if (reason == kProcessDetach) __systerm(module_handle);
  module_handle_value = module_handle;
  if (reason == kProcessAttach) __sysinit(&kModule, module_handle);
  return 1;
}

uintptr_t ModuleHandle() { return module_handle_value; }

const ModuleDescriptor& DriverModule() { return kModule; }

}  // namespace q9dos
