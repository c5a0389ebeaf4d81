// The host's field type codes, their names and how big a field of each type
// is. Types 12, 15, 16, 17, 21 and 23 are host types that the runtime does
// not interpret: they are sized by the program and cleared as plain bytes.
#ifndef Q9_RUNTIME_RECORDS_FIELD_TYPES_H_
#define Q9_RUNTIME_RECORDS_FIELD_TYPES_H_

#include <cstdint>

namespace q9dos {

constexpr uint8_t kTypeByte = 1;             // unsigned, 1 byte
constexpr uint8_t kTypeShort = 2;            // signed, 2 bytes
constexpr uint8_t kTypeUShort = 3;           // unsigned, 2 bytes
constexpr uint8_t kTypeDate = 4;             // signed day count, 4 bytes
constexpr uint8_t kTypeTime = 5;             // signed time count, 4 bytes
constexpr uint8_t kTypeLong = 6;             // signed, 4 bytes
constexpr uint8_t kTypeULong = 7;            // unsigned, 4 bytes
constexpr uint8_t kTypeReal4 = 8;            // IEEE single, 4 bytes
constexpr uint8_t kTypeReal8 = 9;            // IEEE double, 8 bytes
constexpr uint8_t kTypePackedDecimal = 10;   // BCD, digits/2 + 1 bytes
constexpr uint8_t kTypeUnpackedDecimal = 11; // one ASCII digit per byte
constexpr uint8_t kTypeHost12 = 12;
constexpr uint8_t kTypeLegacyReal4 = 13;     // older 4-byte real format
constexpr uint8_t kTypeLegacyReal8 = 14;     // older 8-byte real format
constexpr uint8_t kTypeHost15 = 15;
constexpr uint8_t kTypeHost16 = 16;
constexpr uint8_t kTypeHost17 = 17;
constexpr uint8_t kTypeString = 18;          // fixed, blank-padded
constexpr uint8_t kTypeZString = 19;         // zero-terminated
constexpr uint8_t kTypeLString = 20;         // first byte is the length
constexpr uint8_t kTypeHost21 = 21;
constexpr uint8_t kTypeGroup = 22;           // its members follow it
constexpr uint8_t kTypeHost23 = 23;
constexpr uint8_t kTypeBinary = 24;          // opaque bytes

// How the size of one element follows from the size a program gives.
enum class SizeKind : uint8_t {
  kFixed,           // always `fixed_size` bytes; a given size must match
  kPackedDigits,    // given digits d (1..31): d/2 + 1 bytes
  kUnpackedDigits,  // given digits d (1..31): d bytes
  kLength,          // given length in bytes (type 20: 2..256)
  kGiven,           // given size in bytes, at least 1
  kMembers,         // a group: the extent of its members
};

struct TypeSizeRule {
  uint8_t type;
  const char* name;  // as drv_GetTypeName gives it
  SizeKind kind;
  uint32_t fixed_size;
};

constexpr uint32_t kMaxDecimalDigits = 31;
constexpr uint32_t kMaxLStringSize = 256;  // length byte + 255 characters

// The rule of a known type code (1..24), else null. drv_GetTypeName gives
// the rule's name, and "TYPE?" for any other code.
const TypeSizeRule* FindTypeSizeRule(int type);

// Bytes of one element of `type` for the size `given` by a program (digits
// for decimals; ignored by fixed-size types when 0). Returns null and sets
// *bytes, or says why the size is refused.
const char* ElementSizeFor(int type, uint32_t given, uint32_t* bytes);

}  // namespace q9dos

#endif  // Q9_RUNTIME_RECORDS_FIELD_TYPES_H_
