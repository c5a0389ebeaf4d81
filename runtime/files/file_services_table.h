// The table behind the __Os* entry points (q9dos/host_services.hpp:
// FileServices). Each entry point dispatches through the table in force, so
// a platform implementation (POSIX, Win32) or the in-memory one for tests
// can be swapped in at run time, and tracing, counting and failing calls
// each have one home.
#ifndef Q9_RUNTIME_FILES_FILE_SERVICES_TABLE_H_
#define Q9_RUNTIME_FILES_FILE_SERVICES_TABLE_H_

#include <cstdint>

#include "q9dos/host_services.hpp"

namespace q9dos {

// Identifies a service in call logs and fault plans; one per table entry.
enum class FileService : uint8_t {
  kOpen,
  kCreate,
  kClose,
  kRead,
  kWrite,
  kSeek,
  kCommit,
  kRemove,
  kTruncate,
  kGetPos,
  kGetLen,
  kLock,
  kUnlock,
};
constexpr int kFileServiceCount = 13;
// The service's name in logs ("open", "getpos"); "?" for no service.
const char* FileServiceName(FileService service);

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_FILE_SERVICES_TABLE_H_
