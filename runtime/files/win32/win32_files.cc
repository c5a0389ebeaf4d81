// The Win32 file services: the __Os* contracts (host/file_services.h) on
// CreateFileA share modes, positional ReadFile/WriteFile and LockFile.
// Divisions:
//   opening and creating (share flags from runtime/files/open_mode.h)
//   closing and deleting
//   reading, writing and positions
//   committing, truncating, lengths
//   byte-range locks
// Sharing is the system's own: the share flags of each open are exactly the
// accesses its mode does not deny, compatibility mode included, so the
// POSIX and Win32 services grant and refuse the same pairs. No open asks
// for FILE_SHARE_DELETE, so an open file cannot be deleted. Position and
// length limits follow runtime/files/file_position.h; a create's attributes are
// ignored; committing a handle without write access succeeds at once.
#include <windows.h>

#include <memory>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/files/file_position.h"
#include "runtime/files/file_services_table.h"
#include "runtime/files/win32/win32_errors.h"
#include "runtime/files/win32/win32_handles.h"
#include "runtime/files/win32/win32_io.h"

namespace q9dos {

namespace {

// Stamps each failure with the line of the FAIL use, so the record points at the exact system call
// that failed.
#define FAIL(call, path, err) Win32Failure(call, path, err, __LINE__)

// An intent that neither reads nor writes asks for no data access at all.
DWORD AccessFlags(const OpenIntent& intent) {
  return (intent.reads ? GENERIC_READ : 0) | (intent.writes ? GENERIC_WRITE : 0);
}

// The share flags are the complement of the denials. A read-only open that denies write gets
// FILE_SHARE_READ only, so a later writer's CreateFileA gets ERROR_SHARING_VIOLATION, which
// reaches the caller as kErrSharingViolation.
DWORD ShareFlags(const OpenIntent& intent) {
  return (intent.denies_read ? 0 : FILE_SHARE_READ) |
         (intent.denies_write ? 0 : FILE_SHARE_WRITE);
}

// The open record is filled before the system call so that its path is available to the failure
// record. If CreateFileA fails, the unique_ptr frees the record and no handle is added. Only a
// successful open passes to the handle table, whose new number goes into *handle.
int OpenWith(const char* name, const OpenIntent& intent, DWORD disposition,
             uint32_t* handle) {
  if (name == nullptr || handle == nullptr) return kErrInvalidParameter;
  auto open = std::make_unique<Win32OpenFile>();
  open->path = name;
  open->intent = intent;
  if (uint32_t err = RobustCreateFile(name, AccessFlags(intent), ShareFlags(intent),
                                      disposition, &open->file);
      err != 0)
    return FAIL("CreateFileA", open->path, err);
  *handle = Win32Handles().Add(std::move(open));
  return kErrNone;
}

// A mode that DecodeOpenMode rejects returns its error before the file system is touched.
// OPEN_EXISTING makes a missing file fail instead of being created.
int Win32Open(const char* name, uint32_t* handle, uint32_t mode) {
  OpenIntent intent;
  if (int rc = DecodeOpenMode(mode, &intent); rc != kErrNone) return rc;
  return OpenWith(name, intent, OPEN_EXISTING, handle);
}

int Win32Create(const char* name, uint32_t* handle, uint32_t /*attributes*/) {
  OpenIntent intent;
  DecodeOpenMode(kAccessReadWrite | kShareCompat, &intent);
  // The system checks sharing before CREATE_ALWAYS cuts the file.
  return OpenWith(name, intent, CREATE_ALWAYS, handle);
}

// Take removes the handle before CloseHandle runs. Even when CloseHandle fails, the host handle is
// gone, and closing it again gives kErrInvalidHandle.
int Win32Close(uint32_t handle) {
  auto open = Win32Handles().Take(handle);
  if (open == nullptr) return kErrInvalidHandle;
  // Closing releases the open's share access and its locks.
  if (!CloseHandle(open->file)) return FAIL("CloseHandle", open->path, GetLastError());
  return kErrNone;
}

int Win32Remove(const char* name) {
  if (name == nullptr) return kErrInvalidParameter;
  if (uint32_t err = RobustDeleteFile(name); err != 0)
    return FAIL("DeleteFileA", name, err);
  return kErrNone;
}

// *got is zeroed first, so every error path reports 0 bytes. A bad handle is reported ahead of a
// bad pointer. A short read at the end of the file is a success, and the kept position moves only
// by the bytes actually read.
int Win32Read(uint32_t handle, uint32_t count, void* buf, uint32_t* got) {
  if (got != nullptr) *got = 0;
  auto open = Win32Handles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (got == nullptr || (buf == nullptr && count != 0)) return kErrInvalidParameter;
  if (!open->intent.reads) return kErrAccessDenied;
  uint32_t done = 0;
  if (uint32_t err = Win32ReadAt(open->file, open->position,
                                 ReadableCount(open->position, count), buf, &done);
      err != 0)
    return FAIL("ReadFile", open->path, err);
  open->position += done;
  *got = done;
  return kErrNone;
}

int Win32Write(uint32_t handle, uint32_t count, const void* buf, uint32_t* put) {
  if (put != nullptr) *put = 0;
  auto open = Win32Handles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (put == nullptr || (buf == nullptr && count != 0)) return kErrInvalidParameter;
  if (!open->intent.writes) return kErrAccessDenied;
  // The range is checked before any I/O, so a write that would pass the position limits changes
  // nothing.
  if (int rc = CheckWriteRange(open->position, count); rc != kErrNone) return rc;
  // A zero count ends here with no system call, leaving both the file and the position unchanged.
  if (count == 0) return kErrNone;
  uint32_t done = 0;
  const uint32_t err = Win32WriteAt(open->file, open->position, count, buf, &done);
  // Bytes written before a failure stay written and count.
  open->position += done;
  *put = done;
  return err == 0 ? kErrNone : FAIL("WriteFile", open->path, err);
}

int Win32Seek(uint32_t handle, uint32_t offset, uint32_t origin) {
  auto open = Win32Handles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  uint64_t length = 0;
  // Only a seek from the end needs the file's length, so the other origins cost no system call and
  // pass a length of 0. On any error the kept position is left as it was.
  if (origin == kSeekFromEnd) {
    if (uint32_t err = Win32LengthOf(open->file, &length); err != 0)
      return FAIL("GetFileSizeEx", open->path, err);
  }
  uint32_t position = 0;
  if (int rc = ResolveSeek(open->position, length, offset, origin, &position);
      rc != kErrNone)
    return rc;
  open->position = position;
  return kErrNone;
}

int Win32Commit(uint32_t handle) {
  auto open = Win32Handles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  // FlushFileBuffers needs a handle with write access, so a read-only open returns before calling
  // it.
  if (!open->intent.writes) return kErrNone;
  if (!FlushFileBuffers(open->file))
    return FAIL("FlushFileBuffers", open->path, GetLastError());
  return kErrNone;
}

int Win32Truncate(uint32_t handle) {
  auto open = Win32Handles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (!open->intent.writes) return kErrAccessDenied;
  LARGE_INTEGER at;
  // The system file pointer is moved only here, because reads and writes name their own offsets.
  // SetEndOfFile then cuts the file at the kept position, or extends it when that position lies
  // beyond the current end.
  at.QuadPart = static_cast<LONGLONG>(open->position);
  if (!SetFilePointerEx(open->file, at, nullptr, FILE_BEGIN))
    return FAIL("SetFilePointerEx", open->path, GetLastError());
  if (!SetEndOfFile(open->file)) return FAIL("SetEndOfFile", open->path, GetLastError());
  return kErrNone;
}

int Win32GetPos(uint32_t handle, uint32_t* pos) {
  if (pos != nullptr) *pos = 0;
  auto open = Win32Handles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (pos == nullptr) return kErrInvalidParameter;
  *pos = static_cast<uint32_t>(open->position);
  return kErrNone;
}

int Win32GetLen(uint32_t handle, uint32_t* len) {
  if (len != nullptr) *len = 0;
  auto open = Win32Handles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (len == nullptr) return kErrInvalidParameter;
  uint64_t length = 0;
  if (uint32_t err = Win32LengthOf(open->file, &length); err != 0)
    return FAIL("GetFileSizeEx", open->path, err);
  // ReportLength decides whether the 64-bit length can be given in the 32-bit result.
  return ReportLength(length, len);
}

int Win32Lock(uint32_t handle, uint32_t offset, uint32_t length) {
  auto open = Win32Handles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (length == 0) return kErrInvalidParameter;
  // The open's own ranges are checked first, so an overlap with them is refused without a system
  // call and without a failure record. The range is recorded only after LockFile succeeds; both
  // high offset and high length words are 0 because the arguments are 32-bit.
  if (open->locked.Overlaps(offset, length)) return kErrSharingViolation;
  if (!LockFile(open->file, offset, 0, length, 0))
    return FAIL("LockFile", open->path, GetLastError());
  open->locked.Add(offset, length);
  return kErrNone;
}

int Win32Unlock(uint32_t handle, uint32_t offset, uint32_t length) {
  auto open = Win32Handles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  // Only a range that the open's record says it holds reaches UnlockFile; anything else gives
  // kErrInvalidParameter with no system call. The record changes only after the system has
  // released the range.
  if (!open->locked.Holds(offset, length)) return kErrInvalidParameter;
  if (!UnlockFile(open->file, offset, 0, length, 0))
    return FAIL("UnlockFile", open->path, GetLastError());
  open->locked.Remove(offset, length);
  return kErrNone;
}

#undef FAIL

// Positional initialization: the functions must stay in the order of FileServices' fields, led by
// the table's size.
const FileServices kWin32Services = {
    sizeof(FileServices), Win32Open,   Win32Create, Win32Close,  Win32Read,
    Win32Write,           Win32Seek,   Win32Commit, Win32Remove, Win32Truncate,
    Win32GetPos,          Win32GetLen, Win32Lock,   Win32Unlock};

}  // namespace

// Returns the address of a constant table with static storage, valid for the life of the process.
const FileServices* PlatformFileServices() { return &kWin32Services; }

}  // namespace q9dos
