#if defined(_WIN32)

#include <windows.h>
// psapi.h needs the types of windows.h.
#include <psapi.h>

#include <cstdint>

#include "tests/soak/resource_usage.h"

namespace q9dos {

ResourceUsage CurrentResourceUsage() {
  ResourceUsage usage;
  PROCESS_MEMORY_COUNTERS counters = {};
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    usage.memory_kb = counters.WorkingSetSize / 1024;
  }
  DWORD handles = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles > 0) {
    usage.handles = static_cast<int>(handles);
    return usage;
  }
  // Wine answers no count: try the handle values instead, which it hands
  // out from the lowest free one, 4 apart. The first 1024 are plenty to
  // show a leak.
  for (uintptr_t value = 4; value <= 4 * 1024; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++usage.handles;
    }
  }
  return usage;
}

}  // namespace q9dos

#endif  // defined(_WIN32)
