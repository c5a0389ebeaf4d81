// Decimal numbers as text for the host's packed (type 10) and unpacked
// (type 11) decimal fields.
//
// A field has `digits` digits, `decimals` of them after the point. Text is
// an optional sign, digits, and optionally a point and more digits, with
// no exponent: "-1234.50". Decoding writes exactly `decimals` places and no
// leading zeros ("0.05", "-12.00"). Encoding refuses a value with more
// integer digits than the field holds, and more decimal places unless the
// extra places are zeros: a value is stored exactly or not at all.
//
// Packed: one digit per nibble, high nibble first, the sign in the last
// nibble; a field of digits/2 + 1 bytes has room for an odd number of digit
// nibbles, and a spare leading nibble is 0. Reading takes every sign that
// business languages write: 0xA, 0xC, 0xE and 0xF positive, 0xB and 0xD
// negative. Writing uses 0xC and 0xD, or 0xF for a field declared unsigned
// (as COBOL writes an unsigned packed field), which then refuses negative
// values; so a value read from such a field and written back keeps its
// bytes.
// Unpacked: one ASCII digit per byte, no sign.
#ifndef Q9_LAYOUT_TEXT_DECIMAL_TEXT_H_
#define Q9_LAYOUT_TEXT_DECIMAL_TEXT_H_

#include <cstdint>
#include <string>

namespace q9dos {

struct DecimalShape {
  uint32_t digits;
  uint32_t decimals;
};

// The text of the bytes, or "" when they are not a decimal of this shape
// (a nibble or byte that is no digit, an unknown sign, a spare nibble set).
std::string DecodePacked(const uint8_t* bytes, uint32_t size, DecimalShape shape);
std::string DecodeUnpacked(const uint8_t* bytes, uint32_t size, DecimalShape shape);

// Whether DecodePacked and DecodeUnpacked give a text for the bytes: the
// same test, without making the text.
bool IsPackedDecimal(const uint8_t* bytes, uint32_t size, DecimalShape shape);
bool IsUnpackedDecimal(const uint8_t* bytes, uint32_t size, DecimalShape shape);

// The value as a count of the field's smallest unit (10^-decimals): true
// when the bytes are a decimal of this shape whose digits fit 18 places,
// the exact integer that DecodePacked and DecodeUnpacked spell out.
bool DecodePackedUnits(const uint8_t* bytes, uint32_t size, DecimalShape shape,
                       int64_t* units);
bool DecodeUnpackedUnits(const uint8_t* bytes, uint32_t size, DecimalShape shape,
                         int64_t* units);

// Encodes `text` into `size` bytes. Returns "" or why the value is refused.
std::string EncodePacked(const std::string& text, DecimalShape shape, uint32_t size,
                         uint8_t* out, bool is_unsigned = false);
// Encodes `units` (a count of the field's smallest unit, 10^-decimals) as
// EncodePacked and EncodeUnpacked encode its text.
std::string EncodePackedUnits(int64_t units, DecimalShape shape, uint32_t size,
                              uint8_t* out, bool is_unsigned = false);
std::string EncodeUnpackedUnits(int64_t units, DecimalShape shape, uint32_t size,
                                uint8_t* out);
std::string EncodeUnpacked(const std::string& text, DecimalShape shape, uint32_t size,
                           uint8_t* out);

}  // namespace q9dos

#endif  // Q9_LAYOUT_TEXT_DECIMAL_TEXT_H_
