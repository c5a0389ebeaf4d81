// What a field's type says about its elements, before any value is read:
// integer shapes, reals, decimals and their digits, the marks of unsigned
// packed decimals and raw bytes, and the type as a person reads it. The
// typed values (field_value.h) and the text codec (field_codec.h) both
// stand on it.
#ifndef Q9_LAYOUT_CODEC_FIELD_TRAITS_H_
#define Q9_LAYOUT_CODEC_FIELD_TRAITS_H_

#include <cstdint>
#include <string>

#include "layout/text/decimal_text.h"
#include "runtime/records/descriptor_walker.h"

namespace q9dos {

enum class ValueKind { kInteger, kReal, kDecimal, kText, kBytes };

ValueKind ValueKindOf(const DescriptorField& field);

// The size and signedness of an integer field's element.
struct IntegerShape {
  uint32_t size;
  bool is_signed;
};
// The shape of an integer type's elements; false for a type that is no
// integer.
bool IntegerTypeShape(uint8_t type, IntegerShape* shape);
// False for a field that is no integer, or whose element size is not its
// type's.
bool IntegerShapeOf(const DescriptorField& field, IntegerShape* shape);
// The little-endian integer of that shape at `bytes`, sign-extended.
int64_t LoadInteger(IntegerShape shape, const uint8_t* bytes);
// A 4- or 8-byte real of its type's size.
bool IsRealField(const DescriptorField& field);
// A packed or unpacked decimal.
bool IsDecimalField(const DescriptorField& field);

// The digits and places of a packed or unpacked decimal field.
DecimalShape DecimalShapeOf(const DescriptorField& field);

// The type text that marks a packed decimal field unsigned (the layout
// keyword "unsigned"): it is written with sign nibble 0xF.
constexpr const char* kUnsignedTypeText = "UNSIGNED";
bool IsUnsignedPacked(const DescriptorField& field);

// The type text that marks a string field as raw bytes (the layout type
// bytes(n)): the driver keeps any bytes in a string field, and the codec,
// the check and the typed readers treat its bytes as bytes, not text.
constexpr const char* kRawBytesTypeText = "BYTES";
bool IsRawBytes(const DescriptorField& field);

// The value of a 4- or 8-byte little-endian IEEE real (a single widened).
double LoadReal(const uint8_t* bytes, uint32_t size);

// An integer type: BYTE, SHORT, USHORT, LONG, ULONG, DATE or TIME.
bool IsIntegerType(uint8_t type);

// A text type: STRING, ZSTRING or LSTRING.
bool IsStringType(uint8_t type);
// A field of a text type whose elements hold at least one byte (a raw-bytes
// string is one too: IsRawBytes tells it apart).
bool IsStringField(const DescriptorField& field);

// "LONG", "STRING(20)", "PACKED DECIMAL(9,2)", "BYTES(16)": the type as a
// person reads it.
std::string DescribeFieldType(const DescriptorField& field);

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_FIELD_TRAITS_H_
