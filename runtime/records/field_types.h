// The names of the host's field types (host/field_types.h) and how big a
// field of each type is. Types 12, 15, 16, 17, 21 and 23 are host types that
// the runtime does not interpret: they are sized by the program and cleared
// as plain bytes.
#ifndef Q9_RUNTIME_RECORDS_FIELD_TYPES_H_
#define Q9_RUNTIME_RECORDS_FIELD_TYPES_H_

#include <cstdint>

#include "host/field_types.h"

namespace q9dos {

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
