// Raw bytes as text. A field value that its type cannot show (a string with
// control characters, a decimal with a nibble that is no digit, a NaN, a
// type the runtime does not interpret) is written "hex:" and two lower-case
// hexadecimal digits per byte; every field accepts that form back.
#ifndef Q9_LAYOUT_BASE_HEX_TEXT_H_
#define Q9_LAYOUT_BASE_HEX_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace q9dos {

constexpr const char* kHexPrefix = "hex:";

// "hex:" and the bytes.
std::string HexValue(const uint8_t* bytes, size_t count);
// Two digits per byte, no prefix, bytes separated by `separator` if not 0.
std::string HexDigits(const uint8_t* bytes, size_t count, char separator = 0);
bool IsHexValue(const std::string& text);
// Decodes a "hex:" text of exactly `count` bytes into `out`. Returns "" or
// the reason it does not fit.
std::string ParseHexValue(const std::string& text, size_t count, uint8_t* out);

}  // namespace q9dos

#endif  // Q9_LAYOUT_BASE_HEX_TEXT_H_
