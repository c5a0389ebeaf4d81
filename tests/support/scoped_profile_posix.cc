// ScopedProfile on POSIX: the runtime reads the INI file named by Q9_PROFILE.
#if !defined(_WIN32)

#include "tests/support/scoped_profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "runtime/services/profile.h"

namespace q9dos {

ScopedProfile::ScopedProfile(const Entries& entries) {
  static std::atomic<int> serial{0};
  // The process id and a per-process counter keep this object's file apart from other test
  // processes and from other objects in this process.
  path_ = ::testing::TempDir() + "q9xndos_" + std::to_string(getpid()) + "_" +
          std::to_string(serial++) + ".ini";
  std::ofstream file(path_, std::ios::binary);
  file << "[XNDOS]\n";
  for (const auto& entry : entries) {
    file << entry.first << "=" << entry.second << "\n";
  }
  // The old value is copied before setenv, since the pointer returned by getenv may not stay valid
  // after the environment changes.
  const char* old = std::getenv(kProfileVariable);
  had_old_value_ = old != nullptr;
  if (had_old_value_) old_value_ = old;
  setenv(kProfileVariable, path_.c_str(), 1);
}

// Puts the variable back as it was, or unsets it if it was unset, and then deletes the INI file.
ScopedProfile::~ScopedProfile() {
  if (had_old_value_) {
    setenv(kProfileVariable, old_value_.c_str(), 1);
  } else {
    unsetenv(kProfileVariable);
  }
  std::remove(path_.c_str());
}

}  // namespace q9dos

#endif  // !defined(_WIN32)
