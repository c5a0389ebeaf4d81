// Each raw Win32 call that the file services make, wrapped once. Each
// returns 0 or a GetLastError() value.
//
// Retry policy: an open, create or delete refused with a sharing violation
// is tried again up to 3 times after pauses of 5, 10 and 15 ms. Virus
// scanners and indexers open files briefly and would otherwise make such a
// call fail at random; a real conflict is still reported within about 30 ms,
// so a caller that waits for a file (the driver retries its own locks) sees
// it promptly. Lock requests are never retried here.
#ifndef Q9_RUNTIME_FILES_WIN32_WIN32_IO_H_
#define Q9_RUNTIME_FILES_WIN32_WIN32_IO_H_

#include <windows.h>

#include <cstdint>

namespace q9dos {

// CreateFileA with the retry policy; only disk files are accepted (a
// device or pipe gives ERROR_ACCESS_DENIED).
uint32_t RobustCreateFile(const char* path, DWORD access, DWORD share, DWORD disposition,
                          HANDLE* file);

// DeleteFileA with the retry policy.
uint32_t RobustDeleteFile(const char* path);

// Reads up to `count` bytes at `offset`, stopping early only at the end of
// the file; stores the number read.
uint32_t Win32ReadAt(HANDLE file, uint64_t offset, uint32_t count, void* buf,
                     uint32_t* got);

// Writes all `count` bytes at `offset`; stores the number written, which is
// less than `count` only when an error is returned.
uint32_t Win32WriteAt(HANDLE file, uint64_t offset, uint32_t count, const void* buf,
                      uint32_t* put);

uint32_t Win32LengthOf(HANDLE file, uint64_t* length);

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_WIN32_WIN32_IO_H_
