// The host runtime's file services. Every service returns 0 or a host error
// number (host/host_errors.h). Handles are unsigned 32-bit values; 0 is never
// a valid handle. Names are zero-terminated.
//
// Open mode: mode AND 3 is the access (0 read, 1 write, 2 read/write; 3 is
// refused with 12); mode AND 0xF0 is the sharing mode (0x00 compatibility,
// 0x10 deny all, 0x20 deny write, 0x30 deny read, 0x40 deny none). Opens of
// one file that conflict in access or sharing are refused with 32, between
// handles of one process and between processes alike. Compatibility mode
// protects data: an open in compatibility mode with write access denies other
// writers; a read-only one denies nothing.
//
// No service ever answers 33, which the driver keeps for the end of a file.
#ifndef Q9_HOST_FILE_SERVICES_H_
#define Q9_HOST_FILE_SERVICES_H_

#include <cstdint>

#include "host/export.h"

namespace q9dos {

constexpr uint32_t kAccessMask = 0x03;
constexpr uint32_t kAccessRead = 0x00;
constexpr uint32_t kAccessWrite = 0x01;
constexpr uint32_t kAccessReadWrite = 0x02;
constexpr uint32_t kShareMask = 0xF0;
constexpr uint32_t kShareCompat = 0x00;
constexpr uint32_t kShareDenyAll = 0x10;
constexpr uint32_t kShareDenyWrite = 0x20;
constexpr uint32_t kShareDenyRead = 0x30;
constexpr uint32_t kShareDenyNone = 0x40;

constexpr uint32_t kSeekFromStart = 0;
constexpr uint32_t kSeekFromCurrent = 1;
constexpr uint32_t kSeekFromEnd = 2;

extern "C" {

// Opens an existing file; stores the handle on success only.
Q9_RUNTIME_API int __OsOpenFile(const char* name, uint32_t* handle, uint32_t mode);
// Creates the file, or cuts an existing one to length 0, and opens it for
// reading and writing in compatibility mode.
Q9_RUNTIME_API int __OsCreateFile(const char* name, uint32_t* handle,
                                  uint32_t attributes);
// Releases the handle, also when the platform reports a failure.
Q9_RUNTIME_API int __OsCloseFile(uint32_t handle);
// Reads up to `count` bytes at the current position into `buf`; stores the
// number read in *got (0 on failure). At or across the end of the file this
// succeeds with fewer bytes, possibly 0.
Q9_RUNTIME_API int __OsReadFile(uint32_t handle, uint32_t count, void* buf,
                                uint32_t* got);
// Writes `count` bytes at the current position; stores the number written in
// *put. A count of 0 writes nothing and succeeds.
Q9_RUNTIME_API int __OsWriteFile(uint32_t handle, uint32_t count, const void* buf,
                                 uint32_t* put);
// Sets the position: origin 0 from the start (offset unsigned), 1 from the
// current position and 2 from the end (offset read as signed). Positions
// beyond the end are allowed; a position below 0 is refused with 87.
Q9_RUNTIME_API int __OsSeekFile(uint32_t handle, uint32_t offset, uint32_t origin);
// Makes the data written so far durable.
Q9_RUNTIME_API int __OsCommitFile(uint32_t handle);
// Deletes the file; 2 when it does not exist.
Q9_RUNTIME_API int __OsDeleteFile(const char* name);
// Cuts the file at the current position.
Q9_RUNTIME_API int __OsFileTruncate(uint32_t handle);
// Stores the current position.
Q9_RUNTIME_API int __OsGetFilePos(uint32_t handle, uint32_t* pos);
// Stores the length in bytes.
Q9_RUNTIME_API int __OsGetFileLen(uint32_t handle, uint32_t* len);
// Locks a byte range; 32 when another handle or process holds any of it.
// A lock lasts until it is released, its handle is closed or its process
// ends in any way (killed included); an open's sharing lasts until the
// handle is closed or the process ends. What a lock keeps out differs by
// platform: on Windows other handles can neither read nor write the locked
// bytes (32), on POSIX and in memory a lock excludes only other locks, and
// reads and writes of other handles go through.
Q9_RUNTIME_API int __OsLockFile(uint32_t handle, uint32_t offset, uint32_t length);
// Releases a range locked through the same handle with the same region.
Q9_RUNTIME_API int __OsUnlockFile(uint32_t handle, uint32_t offset, uint32_t length);

}  // extern "C"

}  // namespace q9dos

#endif  // Q9_HOST_FILE_SERVICES_H_
