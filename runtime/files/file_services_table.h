// The table behind the __Os* entry points. Each entry point dispatches
// through the table in force, so a platform implementation (POSIX, Win32) or
// the in-memory one for tests can be swapped in at run time, and tracing,
// counting and failing calls each have one home.
#ifndef Q9_RUNTIME_FILES_FILE_SERVICES_TABLE_H_
#define Q9_RUNTIME_FILES_FILE_SERVICES_TABLE_H_

#include <cstdint>

#include "host/export.h"

namespace q9dos {

// Contracts as in host/file_services.h. The table grows only at its end;
// `size` is sizeof(FileServices) of the code that filled it.
struct FileServices {
  uint32_t size;
  int (*open)(const char* name, uint32_t* handle, uint32_t mode);
  int (*create)(const char* name, uint32_t* handle, uint32_t attributes);
  int (*close)(uint32_t handle);
  int (*read)(uint32_t handle, uint32_t count, void* buf, uint32_t* got);
  int (*write)(uint32_t handle, uint32_t count, const void* buf,
               uint32_t* put);
  int (*seek)(uint32_t handle, uint32_t offset, uint32_t origin);
  int (*commit)(uint32_t handle);
  int (*remove)(const char* name);
  int (*truncate)(uint32_t handle);
  int (*get_pos)(uint32_t handle, uint32_t* pos);
  int (*get_len)(uint32_t handle, uint32_t* len);
  int (*lock)(uint32_t handle, uint32_t offset, uint32_t length);
  int (*unlock)(uint32_t handle, uint32_t offset, uint32_t length);
};

// Identifies a service in call logs and fault plans; one per table entry.
enum class FileService : uint8_t {
  kOpen, kCreate, kClose, kRead, kWrite, kSeek, kCommit, kRemove,
  kTruncate, kGetPos, kGetLen, kLock, kUnlock,
};
constexpr int kFileServiceCount = 13;
Q9_RUNTIME_API const char* FileServiceName(FileService service);

// The platform's own services (POSIX or Win32), in force at start-up.
Q9_RUNTIME_API const FileServices* PlatformFileServices();
// The services in force now.
Q9_RUNTIME_API const FileServices* CurrentFileServices();
// Puts `services` in force and returns the previous table; null restores the
// platform's. Not thread-safe: swap only while no call is in flight.
Q9_RUNTIME_API const FileServices* SetFileServices(
    const FileServices* services);

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_FILE_SERVICES_TABLE_H_
