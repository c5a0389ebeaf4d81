/*
 * Computes a table-driven reflected CRC-32 over a byte range; the 256-entry table is built at
 * compile time, and a prior result can be passed in to continue over more data.
 */
#include "layout/base/crc32.h"

#include <array>

namespace q9dos {

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc) {
  // Inverting on entry and exit lets a previous return value chain into the next call; 0 starts
  // fresh.
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace q9dos
