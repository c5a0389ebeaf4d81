/*
 * Maps each host type code to its printable name and to the rule that turns a program's given size
 * into the bytes of one element. FindTypeSizeRule looks a code up in a table, and ElementSizeFor
 * applies the rule it finds, returning a reason instead of a size when the given size breaks the
 * rule.
 */
#include "runtime/records/field_types.h"

#include <iterator>

namespace q9dos {

namespace {

// FindTypeSizeRule indexes this table by position, so entry k must describe type code k + 1; the
// assertion below checks only the count, not the order.
constexpr TypeSizeRule kRules[] = {
    {kTypeByte, "BYTE", SizeKind::kFixed, 1},
    {kTypeShort, "SHORT", SizeKind::kFixed, 2},
    {kTypeUShort, "USHORT", SizeKind::kFixed, 2},
    {kTypeDate, "DATE", SizeKind::kFixed, 4},
    {kTypeTime, "TIME", SizeKind::kFixed, 4},
    {kTypeLong, "LONG", SizeKind::kFixed, 4},
    {kTypeULong, "ULONG", SizeKind::kFixed, 4},
    {kTypeReal4, "REAL4", SizeKind::kFixed, 4},
    {kTypeReal8, "REAL8", SizeKind::kFixed, 8},
    {kTypePackedDecimal, "PACKED DECIMAL", SizeKind::kPackedDigits, 0},
    {kTypeUnpackedDecimal, "UNPACKED DECIMAL", SizeKind::kUnpackedDigits, 0},
    {kTypeHost12, "HOST TYPE 12", SizeKind::kGiven, 0},
    {kTypeLegacyReal4, "LEGACY REAL4", SizeKind::kFixed, 4},
    {kTypeLegacyReal8, "LEGACY REAL8", SizeKind::kFixed, 8},
    {kTypeHost15, "HOST TYPE 15", SizeKind::kGiven, 0},
    {kTypeHost16, "HOST TYPE 16", SizeKind::kGiven, 0},
    {kTypeHost17, "HOST TYPE 17", SizeKind::kGiven, 0},
    {kTypeString, "STRING", SizeKind::kLength, 0},
    {kTypeZString, "ZSTRING", SizeKind::kLength, 0},
    {kTypeLString, "LSTRING", SizeKind::kLength, 0},
    {kTypeHost21, "HOST TYPE 21", SizeKind::kGiven, 0},
    {kTypeGroup, "GROUP", SizeKind::kMembers, 0},
    {kTypeHost23, "HOST TYPE 23", SizeKind::kGiven, 0},
    {kTypeBinary, "BINARY", SizeKind::kGiven, 0},
};
static_assert(std::size(kRules) == 24, "one rule per type code 1..24");

}  // namespace

const TypeSizeRule* FindTypeSizeRule(int type) {
  if (type < 1 || type > static_cast<int>(std::size(kRules))) return nullptr;
  return &kRules[type - 1];
}

const char* ElementSizeFor(int type, uint32_t given, uint32_t* bytes) {
  const TypeSizeRule* rule = FindTypeSizeRule(type);
  if (rule == nullptr) return "unknown type code";
  switch (rule->kind) {
    case SizeKind::kFixed:
      if (given != 0 && given != rule->fixed_size) {
        return "size does not match the type's fixed size";
      }
      *bytes = rule->fixed_size;
      return nullptr;
    case SizeKind::kPackedDigits:
    case SizeKind::kUnpackedDigits:
      // Packed decimals take one nibble per digit plus a sign nibble, rounded up to whole bytes: 7
      // digits give 7 / 2 + 1 = 4 bytes, 8 digits give 5.
      if (given < 1 || given > kMaxDecimalDigits) return "digits not 1..31";
      *bytes = rule->kind == SizeKind::kPackedDigits ? given / 2 + 1 : given;
      return nullptr;
    case SizeKind::kLength:
      // The length-prefixed string's own range is checked first, so a size of 0 or 1 for it is
      // refused as outside 2..256 rather than as size 0.
      if (type == kTypeLString && (given < 2 || given > kMaxLStringSize)) {
        return "length-prefixed string size not 2..256";
      }
      if (given < 1) return "string size 0";
      *bytes = given;
      return nullptr;
    case SizeKind::kGiven:
      if (given < 1) return "size 0";
      *bytes = given;
      return nullptr;
    case SizeKind::kMembers:
      return "a group's size follows from its members";
  }
  // Reached only when kind holds a value that no case names.
  return "unknown type code";
}

}  // namespace q9dos
