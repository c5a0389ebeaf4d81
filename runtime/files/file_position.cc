/*
 * Helpers that keep file positions within 32 bits: resolving a seek, cutting a read short,
 * refusing a write that runs too far, and clipping a reported length.
 */
#include "runtime/files/file_position.h"

#include "host/file_services.h"
#include "host/host_errors.h"

int ResolveSeek(uint64_t current, uint64_t length, uint32_t offset,
                uint32_t origin, uint32_t* position) {
  int64_t base = 0;
  // From current or end the offset is signed, so 0xFFFFFFF6 from current position 10 gives 0; from
  // start it is unsigned.
  int64_t delta = static_cast<int32_t>(offset);
  switch (origin) {
    case kSeekFromStart: delta = offset; break;
    case kSeekFromCurrent: base = static_cast<int64_t>(current); break;
    case kSeekFromEnd: base = static_cast<int64_t>(length); break;
    default: return kErrInvalidParameter;
  }
  const int64_t target = base + delta;
  if (target < 0 || static_cast<uint64_t>(target) > kMaxFilePosition)
    return kErrInvalidParameter;
  *position = static_cast<uint32_t>(target);
  return kErrNone;
}

uint32_t ReadableCount(uint64_t position, uint32_t count) {
  if (position >= kMaxFilePosition) return 0;
  const uint64_t room = kMaxFilePosition - position;
  // At position 0xFFFFFFF0 a read of 100 bytes gets room 15 and returns 15.
  return count < room ? count : static_cast<uint32_t>(room);
}

int CheckWriteRange(uint64_t position, uint32_t count) {
  // At 0xFFFFFFF0, 15 bytes end exactly at the limit and pass, while 16 are refused; a zero-byte
  // write always passes.
  return position + count > kMaxFilePosition && count != 0
             ? kErrInvalidParameter
             : kErrNone;
}

int ReportLength(uint64_t length, uint32_t* len) {
  if (length > kMaxFilePosition) {
    *len = static_cast<uint32_t>(kMaxFilePosition);
    return kErrNotSupported;
  }
  *len = static_cast<uint32_t>(length);
  return kErrNone;
}
