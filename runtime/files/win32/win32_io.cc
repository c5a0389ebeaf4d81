/*
 * Wraps raw Win32 file calls so that each returns 0 or a GetLastError() code. Opens and deletes
 * refused for sharing are tried again after growing pauses. Reads and writes at explicit offsets
 * loop until they finish, reach the end of the file or meet an error. Each call builds its own
 * OVERLAPPED offset, so the handle's file pointer plays no part.
 */
#include "runtime/files/win32/win32_io.h"

namespace q9dos {

namespace {

// The attempt counter starts at 0, so a call refused for sharing is made kSharingRetries + 1 times
// in all.
constexpr int kSharingRetries = 3;
constexpr DWORD kRetryPauseMs = 5;

// Splits a 64-bit offset into two DWORDs: 2^32 + 5 gives Offset 5 and OffsetHigh 1. The structure
// is zeroed first, so no event is attached.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

uint32_t RobustCreateFile(const char* path, DWORD access, DWORD share, DWORD disposition,
                          HANDLE* file) {
  for (int attempt = 0;; ++attempt) {
    HANDLE h = CreateFileA(path, access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      // A handle that opened but is not a disk file is closed before returning, so it does not
      // leak.
      if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return ERROR_ACCESS_DENIED;
      }
      *file = h;
      return 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION || attempt == kSharingRetries) return error;
    // The pause grows with each attempt: 5, 10, then 15 ms.
    Sleep(kRetryPauseMs * (attempt + 1));
  }
}

uint32_t RobustDeleteFile(const char* path) {
  for (int attempt = 0;; ++attempt) {
    if (DeleteFileA(path)) return 0;
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION || attempt == kSharingRetries) return error;
    Sleep(kRetryPauseMs * (attempt + 1));
  }
}

uint32_t Win32ReadAt(HANDLE file, uint64_t offset, uint32_t count, void* buf,
                     uint32_t* got) {
  auto* bytes = static_cast<char*>(buf);
  uint32_t done = 0;
  while (done < count) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    if (!ReadFile(file, bytes + done, count - done, &n, &at)) {
      const DWORD error = GetLastError();
      // A positional read starting at or past the end can fail with ERROR_HANDLE_EOF. That counts
      // as the end of the file, and the bytes read so far are kept.
      if (error == ERROR_HANDLE_EOF) break;
      *got = done;
      return error;
    }
    if (n == 0) break;  // the end of the file
    done += n;
  }
  *got = done;
  return 0;
}

uint32_t Win32WriteAt(HANDLE file, uint64_t offset, uint32_t count, const void* buf,
                      uint32_t* put) {
  const auto* bytes = static_cast<const char*>(buf);
  uint32_t done = 0;
  while (done < count) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    const BOOL ok = WriteFile(file, bytes + done, count - done, &n, &at);
    // A WriteFile that succeeds with 0 bytes would loop forever, so no progress is reported as
    // ERROR_DISK_FULL.
    if (!ok || n == 0) {
      *put = done;
      return ok ? ERROR_DISK_FULL : GetLastError();  // no progress: disk full
    }
    done += n;
  }
  *put = done;
  return 0;
}

uint32_t Win32LengthOf(HANDLE file, uint64_t* length) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return GetLastError();
  *length = static_cast<uint64_t>(size.QuadPart);
  return 0;
}

}  // namespace q9dos
