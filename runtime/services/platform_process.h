// The platform's part of the trace log: who and when. One implementation per
// platform (runtime/services/posix/posix_process.cc,
// runtime/services/win32/win32_process.cc).
#ifndef Q9_RUNTIME_SERVICES_PLATFORM_PROCESS_H_
#define Q9_RUNTIME_SERVICES_PLATFORM_PROCESS_H_

#include <cstdint>
#include <ctime>

namespace q9dos {

uint32_t PlatformProcessId();
// `when` broken down in the local time zone; thread-safe.
std::tm PlatformLocalTime(std::time_t when);

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_PLATFORM_PROCESS_H_
