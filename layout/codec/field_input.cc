#include "layout/codec/field_input.h"

#include <cstring>
#include <vector>

#include "layout/base/hex_text.h"
#include "layout/codec/field_codec.h"
#include "layout/codec/field_value.h"
#include "layout/text/date_time_text.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// Below this many units, and times any scale a decimal of units has, a
// decimal stays within 64 bits.
constexpr int64_t kSafeUnits = 1000000000000000;

bool IsTextField(const DescriptorField& field) {
  return ValueKindOf(field) == ValueKind::kText;
}

bool IsNumberField(const DescriptorField& field) {
  IntegerShape shape;
  return IntegerShapeOf(field, &shape) || IsRealField(field) || IsDecimalField(field);
}

// Text that a text field takes as it stands: printable ASCII (the same bytes
// in every code page the codec knows) that fits and does not read "hex:".
bool IsPlainText(const DescriptorField& field, std::string_view text) {
  const size_t room = field.type == kTypeString ? field.elem_size : field.elem_size - 1;
  if (text.size() > room) return false;
  if (text.size() >= 4 && text.compare(0, 4, kHexPrefix) == 0) return false;
  for (const char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

void StorePlainText(const DescriptorField& field, std::string_view text, uint8_t* out) {
  if (field.type == kTypeString) {
    std::memset(out, ' ', field.elem_size);
    std::memcpy(out, text.data(), text.size());
  } else if (field.type == kTypeZString) {
    std::memset(out, 0, field.elem_size);
    std::memcpy(out, text.data(), text.size());
  } else {
    std::memset(out, 0, field.elem_size);
    out[0] = static_cast<uint8_t>(text.size());
    std::memcpy(out + 1, text.data(), text.size());
  }
}

// A decimal integer ("-12", "007") that an integer field holds, stored as
// the text codec stores it. False, storing nothing, for any other text or
// field (a date or time with a counting takes ISO text), which the codec
// then judges.
bool StorePlainInteger(const DescriptorField& field, std::string_view text,
                       uint8_t* out) {
  IntegerShape shape;
  DateTimeCounting counting;
  if (!IntegerShapeOf(field, &shape) || DateTimeCountingOf(field, &counting))
    return false;
  const bool minus = !text.empty() && text[0] == '-';
  const size_t digits = text.size() - minus;
  if (digits == 0 || digits > 18) return false;
  int64_t value = 0;
  for (size_t i = minus; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  if (minus) value = -value;
  const int64_t high =
      shape.is_signed ? static_cast<int64_t>((uint64_t{1} << (8 * shape.size - 1)) - 1)
                      : static_cast<int64_t>((uint64_t{1} << (8 * shape.size)) - 1);
  const int64_t low = shape.is_signed ? -high - 1 : 0;
  if (value < low || value > high) return false;
  for (uint32_t i = 0; i < shape.size; ++i)
    out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  return true;
}

// Through the text codec, by way of a scratch copy: a refused text leaves
// no trace.
std::string WriteText(const DescriptorField& field, const std::string& text, uint8_t* out,
                      const TextEncoding* encoding) {
  constexpr size_t kOnStack = 64;
  uint8_t small[kOnStack];
  std::vector<uint8_t> large;
  uint8_t* scratch = small;
  if (field.elem_size > kOnStack) {
    large.resize(field.elem_size);
    scratch = large.data();
  }
  std::memcpy(scratch, out, field.elem_size);
  std::string why = EncodeElement(field, text, scratch, encoding);
  if (why.empty()) std::memcpy(out, scratch, field.elem_size);
  return why;
}

std::string WriteInteger(const DescriptorField& field, int64_t value, uint8_t* out,
                         const TextEncoding* encoding) {
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) return WriteUnits(field, value, out);
  if (IsDecimalField(field) && value <= kSafeUnits && value >= -kSafeUnits) {
    int64_t units = value;
    bool fits = true;
    for (uint32_t i = 0; i < DecimalShapeOf(field).decimals && fits; ++i)
      fits = !__builtin_mul_overflow(units, 10, &units);
    if (fits) return WriteUnits(field, units, out);
  }
  return WriteText(field, std::to_string(value), out, encoding);
}

}  // namespace

std::string WriteFieldInput(const DescriptorField& field, const FieldInput& value,
                            uint8_t* out, const TextEncoding* encoding) {
  switch (value.kind) {
    case FieldInput::Kind::kInteger:
      return WriteInteger(field, value.integer, out, encoding);
    case FieldInput::Kind::kReal:
      if (IsNumberField(field)) return WriteDouble(field, value.real, out);
      return WriteText(field, ShortestDoubleText(value.real), out, encoding);
    case FieldInput::Kind::kText:
      if (IsTextField(field) && IsPlainText(field, value.data)) {
        StorePlainText(field, value.data, out);
        return "";
      }
      if (StorePlainInteger(field, value.data, out)) return "";
      return WriteText(field, std::string(value.data), out, encoding);
    case FieldInput::Kind::kBytes:
      return WriteText(field,
                       HexValue(reinterpret_cast<const uint8_t*>(value.data.data()),
                                value.data.size()),
                       out, encoding);
  }
  return "";
}

}  // namespace q9dos
