// CRC-32 (the polynomial of zip and PNG, reflected, 0xEDB88320), which the
// journal of a change uses to tell a whole entry from a torn one.
#ifndef Q9_LAYOUT_BASE_CRC32_H_
#define Q9_LAYOUT_BASE_CRC32_H_

#include <cstddef>
#include <cstdint>

namespace q9dos {

// The CRC of `length` bytes at `data`; pass an earlier result as `crc` to
// go on over bytes that follow. Crc32("123456789") is 0xCBF43926.
uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0);

}  // namespace q9dos

#endif  // Q9_LAYOUT_BASE_CRC32_H_
