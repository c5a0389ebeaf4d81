// The host's field type codes, as the class descriptor and the driver's
// field table carry them. The driver and the runtime read the same codes.
#ifndef Q9_HOST_FIELD_TYPES_H_
#define Q9_HOST_FIELD_TYPES_H_

#include <cstdint>

namespace q9dos {

constexpr uint8_t kTypeByte = 1;              // unsigned, 1 byte
constexpr uint8_t kTypeShort = 2;             // signed, 2 bytes
constexpr uint8_t kTypeUShort = 3;            // unsigned, 2 bytes
constexpr uint8_t kTypeDate = 4;              // signed day count, 4 bytes
constexpr uint8_t kTypeTime = 5;              // signed time count, 4 bytes
constexpr uint8_t kTypeLong = 6;              // signed, 4 bytes
constexpr uint8_t kTypeULong = 7;             // unsigned, 4 bytes
constexpr uint8_t kTypeReal4 = 8;             // IEEE single, 4 bytes
constexpr uint8_t kTypeReal8 = 9;             // IEEE double, 8 bytes
constexpr uint8_t kTypePackedDecimal = 10;    // BCD, digits/2 + 1 bytes
constexpr uint8_t kTypeUnpackedDecimal = 11;  // one ASCII digit per byte
constexpr uint8_t kTypeHost12 = 12;
constexpr uint8_t kTypeLegacyReal4 = 13;  // older 4-byte real format
constexpr uint8_t kTypeLegacyReal8 = 14;  // older 8-byte real format
constexpr uint8_t kTypeHost15 = 15;
constexpr uint8_t kTypeHost16 = 16;
constexpr uint8_t kTypeHost17 = 17;
constexpr uint8_t kTypeString = 18;   // fixed, blank-padded
constexpr uint8_t kTypeZString = 19;  // zero-terminated
constexpr uint8_t kTypeLString = 20;  // first byte is the length
constexpr uint8_t kTypeHost21 = 21;
constexpr uint8_t kTypeGroup = 22;  // its members follow it
constexpr uint8_t kTypeHost23 = 23;
constexpr uint8_t kTypeBinary = 24;  // opaque bytes

}  // namespace q9dos

#endif  // Q9_HOST_FIELD_TYPES_H_
