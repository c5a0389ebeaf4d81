/*
 * Answers what a field descriptor's type code and element size say about its elements before any
 * value is read. That covers the kind of value it carries, an integer's width and sign, a
 * decimal's digits and places, and whether a string is marked as raw bytes or a packed decimal as
 * unsigned. It also reads integers and reals from their little-endian bytes, and it builds the
 * readable type name that messages use.
 */
#include "layout/codec/field_traits.h"

#include <cstring>

#include "host/driver_services.h"
#include "layout/text/date_time_text.h"
#include "runtime/records/byte_coding.h"
#include "runtime/records/field_types.h"

namespace q9dos {

ValueKind ValueKindOf(const DescriptorField& field) {
  IntegerShape shape;
  // Order matters: raw bytes are tested before strings because they share kTypeString, and a
  // decimal of size 0, like any other type, falls through to bytes.
  if (IntegerShapeOf(field, &shape)) return ValueKind::kInteger;
  if (IsRealField(field)) return ValueKind::kReal;
  if (IsDecimalField(field) && field.elem_size > 0) return ValueKind::kDecimal;
  if (IsRawBytes(field)) return ValueKind::kBytes;
  if (IsStringField(field)) return ValueKind::kText;
  return ValueKind::kBytes;
}

bool IntegerTypeShape(uint8_t type, IntegerShape* shape) {
  switch (type) {
    case kTypeByte:
      *shape = {1, false};
      return true;
    case kTypeShort:
      *shape = {2, true};
      return true;
    case kTypeUShort:
      *shape = {2, false};
      return true;
    // DATE and TIME share LONG's 4-byte signed shape.
    case kTypeDate:
    case kTypeTime:
    case kTypeLong:
      *shape = {4, true};
      return true;
    case kTypeULong:
      *shape = {4, false};
      return true;
    default:
      return false;
  }
}

bool IntegerShapeOf(const DescriptorField& field, IntegerShape* shape) {
  // A field whose element size differs from its type's, such as a LONG with elem_size 8, counts as
  // no integer.
  return IntegerTypeShape(field.type, shape) && shape->size == field.elem_size;
}

bool IsRealField(const DescriptorField& field) {
  return (field.type == kTypeReal4 && field.elem_size == 4) ||
         (field.type == kTypeReal8 && field.elem_size == 8);
}

bool IsDecimalField(const DescriptorField& field) {
  return field.type == kTypePackedDecimal || field.type == kTypeUnpackedDecimal;
}

int64_t LoadInteger(IntegerShape shape, const uint8_t* bytes) {
  uint64_t raw = 0;
  for (uint32_t i = shape.size; i-- > 0;) raw = raw << 8 | bytes[i];
  if (!shape.is_signed) return static_cast<int64_t>(raw);
  const uint64_t sign_bit = uint64_t{1} << (8 * shape.size - 1);
  // For size 2, bytes {0xFE, 0xFF} give raw 0xFFFE; the sign bit 0x8000 is set, so every bit above
  // 0xFFFF is set too and the result is -2.
  return (raw & sign_bit) != 0 ? static_cast<int64_t>(raw | ~(sign_bit * 2 - 1))
                               : static_cast<int64_t>(raw);
}

DecimalShape DecimalShapeOf(const DescriptorField& field) {
  uint32_t digits = field.digits;
  if (digits == 0)
    digits = field.type == kTypePackedDecimal ? 2 * field.elem_size - 1 : field.elem_size;
  return {digits, field.type_param};
}

bool IsUnsignedPacked(const DescriptorField& field) {
  return field.type == kTypePackedDecimal && field.type_text != nullptr &&
         strcmp(field.type_text, kUnsignedTypeText) == 0;
}

bool IsRawBytes(const DescriptorField& field) {
  return field.type == kTypeString && field.type_text != nullptr &&
         strcmp(field.type_text, kRawBytesTypeText) == 0;
}

bool IsStringType(uint8_t type) {
  return type == kTypeString || type == kTypeZString || type == kTypeLString;
}

bool IsStringField(const DescriptorField& field) {
  return field.elem_size > 0 && IsStringType(field.type);
}

bool IsIntegerType(uint8_t type) {
  IntegerShape shape;
  return IntegerTypeShape(type, &shape);
}

std::string DescribeFieldType(const DescriptorField& field) {
  if (IsRawBytes(field)) return "BYTES(" + std::to_string(field.elem_size) + ")";
  std::string text = drv_GetTypeName(field.type);
  if (field.type == kTypePackedDecimal || field.type == kTypeUnpackedDecimal) {
    DecimalShape shape = DecimalShapeOf(field);
    text +=
        "(" + std::to_string(shape.digits) + "," + std::to_string(shape.decimals) + ")";
    if (IsUnsignedPacked(field)) text += " UNSIGNED";
  } else if (DateTimeCounting counting; DateTimeCountingOf(field, &counting)) {
    text += "(" + DateTimeSettingText(counting) + ")";
  } else if (field.type != kTypeGroup &&
             (FindTypeSizeRule(field.type) == nullptr ||
              FindTypeSizeRule(field.type)->kind != SizeKind::kFixed)) {
    text += "(" + std::to_string(field.elem_size) + ")";
  }
  return text;
}

double LoadReal(const uint8_t* bytes, uint32_t size) {
  if (size == 4) {
    uint32_t bits = LoadU32(bytes);
    float single;
    memcpy(&single, &bits, 4);
    return single;
  }
  // The eight bytes are read as two 32-bit halves, with the half at bytes + 4 as the high one.
  const uint64_t bits = uint64_t{LoadU32(bytes + 4)} << 32 | LoadU32(bytes);
  double value;
  memcpy(&value, &bits, 8);
  return value;
}

}  // namespace q9dos
