// Reading the user's profile: Windows' own GetProfileIntA and
// GetProfileStringA on Windows, the host runtime's INI-file versions
// elsewhere (runtime/services/profile.h says where the file lives).
#ifndef Q9_HOST_PROFILE_H_
#define Q9_HOST_PROFILE_H_

#include <cstdint>

#include "host/export.h"

#if defined(_WIN32)
#include <windows.h>
#else
namespace q9dos {
extern "C" {
Q9_RUNTIME_API uint32_t GetProfileIntA(const char* section, const char* key,
                                       int32_t default_value);
Q9_RUNTIME_API uint32_t GetProfileStringA(const char* section, const char* key,
                                          const char* default_value, char* buffer,
                                          uint32_t size);
}
}  // namespace q9dos
#endif

#endif  // Q9_HOST_PROFILE_H_
