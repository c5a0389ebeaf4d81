// Process id and local time on Windows.
#include <windows.h>

#include "runtime/services/platform_process.h"

namespace q9dos {

uint32_t PlatformProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

std::tm PlatformLocalTime(std::time_t when) {
  std::tm broken{};
  localtime_s(&broken, &when);
  return broken;
}

}  // namespace q9dos
