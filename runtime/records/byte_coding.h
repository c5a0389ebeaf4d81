// runtime/records: class descriptors (their format, builder and walker) and
// the record services that follow them: clearing a record and converting its
// text fields between character sets. May use host/ and runtime/platform.
//
// Little-endian values stored and loaded byte by byte, so that byte formats
// never depend on the host's alignment or byte order.
#ifndef Q9_RUNTIME_RECORDS_BYTE_CODING_H_
#define Q9_RUNTIME_RECORDS_BYTE_CODING_H_

#include <cstdint>

namespace q9dos {

inline void StoreU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreU32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
}

inline uint16_t LoadU16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

inline uint32_t LoadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace q9dos

#endif  // Q9_RUNTIME_RECORDS_BYTE_CODING_H_
