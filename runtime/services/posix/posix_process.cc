// Process id and local time on POSIX.
#include <unistd.h>

#include "runtime/services/platform_process.h"

namespace q9dos {

uint32_t PlatformProcessId() { return static_cast<uint32_t>(getpid()); }

std::tm PlatformLocalTime(std::time_t when) {
  std::tm broken{};
  localtime_r(&when, &broken);
  return broken;
}

}  // namespace q9dos
