// runtime/files: the file services (__Os*) behind one swappable table, with
// their POSIX and Win32 implementations in posix/ and win32/, and the rules
// those and the in-memory test services (runtime/testing) share. May use
// host/ and runtime/platform.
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
//
// They are inline so that the test services outside the runtime library
// follow the very same code.
#ifndef Q9_RUNTIME_FILES_FILE_POSITION_H_
#define Q9_RUNTIME_FILES_FILE_POSITION_H_

#include <cstdint>

#include "host/file_services.h"
#include "host/host_errors.h"

namespace q9dos {

constexpr uint64_t kMaxFilePosition = 0xFFFFFFFFu;

// Resolves a seek; stores the new position and returns 0, or returns 87.
inline int ResolveSeek(uint64_t current, uint64_t length, uint32_t offset,
                       uint32_t origin, uint32_t* position) {
  int64_t base = 0;
  int64_t delta = static_cast<int32_t>(offset);
  switch (origin) {
    case kSeekFromStart:
      delta = offset;
      break;
    case kSeekFromCurrent:
      base = static_cast<int64_t>(current);
      break;
    case kSeekFromEnd:
      base = static_cast<int64_t>(length);
      break;
    default:
      return kErrInvalidParameter;
  }
  const int64_t target = base + delta;
  if (target < 0 || static_cast<uint64_t>(target) > kMaxFilePosition)
    return kErrInvalidParameter;
  *position = static_cast<uint32_t>(target);
  return kErrNone;
}

// The byte count a read of `count` at `position` may transfer at most.
inline uint32_t ReadableCount(uint64_t position, uint32_t count) {
  if (position >= kMaxFilePosition) return 0;
  const uint64_t room = kMaxFilePosition - position;
  return count < room ? count : static_cast<uint32_t>(room);
}

// 0 when `count` bytes may be written at `position`, else 87.
inline int CheckWriteRange(uint64_t position, uint32_t count) {
  return position + count > kMaxFilePosition && count != 0 ? kErrInvalidParameter
                                                           : kErrNone;
}

// Stores `length` clipped to 32 bits; 0, or 50 when it did not fit.
inline int ReportLength(uint64_t length, uint32_t* len) {
  if (length > kMaxFilePosition) {
    *len = static_cast<uint32_t>(kMaxFilePosition);
    return kErrNotSupported;
  }
  *len = static_cast<uint32_t>(length);
  return kErrNone;
}

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_FILE_POSITION_H_
