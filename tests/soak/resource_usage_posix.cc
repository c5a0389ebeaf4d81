/*
 * Reads this process's resident memory and count of open descriptors from /proc on systems other
 * than Windows.
 */
#if !defined(_WIN32)

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/soak/resource_usage.h"

namespace q9dos {

ResourceUsage CurrentResourceUsage() {
  ResourceUsage usage;
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      // The VmRSS value is given in kB, so it is stored without conversion.
      status >> usage.memory_kb;
      break;
    }
    // >> read only the line's first word; the rest of that line is skipped before the next key.
    status.ignore(1 << 20, '\n');
  }
  std::error_code ignored;
  // The error_code form means an unreadable directory leaves handles at 0 instead of throwing.
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ignored);
       it != std::filesystem::directory_iterator(); it.increment(ignored)) {
    ++usage.handles;
  }
  return usage;
}

}  // namespace q9dos

#endif  // !defined(_WIN32)
