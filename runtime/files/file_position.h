// runtime/files: the file services (__Os*) behind one swappable table, with
// their POSIX, Win32 and in-memory implementations in posix/, win32/ and
// memory/, and the rules those share. May use host/ and runtime/platform.
//
// Positions and lengths as the file services see them: unsigned 32-bit
// values, so nothing at or beyond 4 GiB can be addressed. The rules here are
// shared by every implementation:
//
// - A seek whose result falls below 0 or above 0xFFFFFFFF is refused with 87
//   and leaves the position alone.
// - A read never carries the position past 0xFFFFFFFF: it is cut short there
//   as if the file ended.
// - A write that would end beyond 0xFFFFFFFF is refused with 87 before any
//   byte is written.
// - A file of 4 GiB or more reports the length 0xFFFFFFFF with error 50
//   (not supported): the length cannot be expressed, and since no write can
//   start at 0xFFFFFFFF, an append at that "end" can never overwrite bytes
//   the file already has.
#ifndef Q9_RUNTIME_FILES_FILE_POSITION_H_
#define Q9_RUNTIME_FILES_FILE_POSITION_H_

#include <cstdint>

constexpr uint64_t kMaxFilePosition = 0xFFFFFFFFu;

// Resolves a seek; stores the new position and returns 0, or returns 87.
int ResolveSeek(uint64_t current, uint64_t length, uint32_t offset,
                uint32_t origin, uint32_t* position);

// The byte count a read of `count` at `position` may transfer at most.
uint32_t ReadableCount(uint64_t position, uint32_t count);

// 0 when `count` bytes may be written at `position`, else 87.
int CheckWriteRange(uint64_t position, uint32_t count);

// Stores `length` clipped to 32 bits; 0, or 50 when it did not fit.
int ReportLength(uint64_t length, uint32_t* len);

#endif  // Q9_RUNTIME_FILES_FILE_POSITION_H_
