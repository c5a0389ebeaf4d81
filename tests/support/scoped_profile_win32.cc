// ScopedProfile on Windows: the system's profile, section XNDOS.
#if defined(_WIN32)

#include "tests/support/scoped_profile.h"

#include <windows.h>

namespace q9dos {

namespace {
constexpr char kSection[] = "XNDOS";
}

ScopedProfile::ScopedProfile(const Entries& entries) {
  WriteProfileStringA(kSection, nullptr, nullptr);  // drops the section
  for (const auto& entry : entries) {
    WriteProfileStringA(kSection, entry.first.c_str(), entry.second.c_str());
  }
}

ScopedProfile::~ScopedProfile() { WriteProfileStringA(kSection, nullptr, nullptr); }

}  // namespace q9dos

#endif  // defined(_WIN32)
