// Arbitrary bytes as a record's class descriptor: the declaration's control
// block is built from them, a few field properties are queried and the
// block is dropped. Shared by the field_table fuzz target and the replay of
// its stored inputs.
//
// Input: bytes 0-1 the declared record length (little-endian); byte 2 bit 0
// chooses the descriptor: 0 = the remaining bytes as they are, 1 = a
// builder-made valid descriptor (chosen by the next bytes) with the bytes
// after those as (position, value) changes. The descriptor's total length is
// kept within the bytes given, as a host's descriptor always is.
#ifndef Q9_TESTS_RELIABILITY_FIELD_TABLE_CHECK_H_
#define Q9_TESTS_RELIABILITY_FIELD_TABLE_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace q9dos {

// The descriptor that `data` decodes to.
std::vector<uint8_t> DecodeDescriptor(const uint8_t* data, size_t size);

// Runs one input; returns what went wrong, or "".
std::string CheckFieldTableInput(const uint8_t* data, size_t size);

}  // namespace q9dos

#endif  // Q9_TESTS_RELIABILITY_FIELD_TABLE_CHECK_H_
