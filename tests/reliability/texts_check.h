// Texts from arbitrary bytes through DOS on an in-memory file: the
// declaration's name, options and owner in every length convention, option
// texts (OP_SEND), property numbers and values (OP_GET_PROP, OP_SET_PROP)
// with any index, and position strings of any length (OP_REGET, OP_RESET).
// Shared by the texts fuzz target and the replay of its stored inputs.
//
// Input: byte 0 the conventions of name, options and owner (two bits each:
// zero-terminated, length-prefixed, counted); byte 1 bit 0 takes the name
// from the input instead of the file's own, bit 1 opens buffered. Then three
// texts (a length byte and that many bytes): name, options, owner. Then
// steps: an operation byte, a length byte, that many text bytes, and an
// index byte.
#ifndef Q9_TESTS_RELIABILITY_TEXTS_CHECK_H_
#define Q9_TESTS_RELIABILITY_TEXTS_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace q9dos {

// Runs one input; returns what went wrong, or "".
std::string CheckTextsInput(const uint8_t* data, size_t size);

}  // namespace q9dos

#endif  // Q9_TESTS_RELIABILITY_TEXTS_CHECK_H_
