/*
 * Reads and writes decimal and integer column values as a digit string plus a scale. An integer
 * reads as its digits with scale 0; a decimal is decoded to text, then has its point and leading
 * zeros removed. A write checks the digits and scale, then takes one of two paths. An integer
 * column gets the value from strtoll. A decimal gets a pointed text that is encoded into a scratch
 * copy. The field's bytes change only when the encoder returns no reason.
 */
#include "capi/column_values.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "layout/codec/bad_value.h"
#include "layout/codec/field_codec.h"
#include "layout/text/decimal_text.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

bool IsDigitText(const std::string& text) {
  // The digits may follow an optional '-', but at least one digit is needed; "" and "-" are
  // refused.
  const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > first &&
         text.find_first_not_of("0123456789", first) == std::string::npos;
}

// "-12345" with scale 2 as "-123.45"; "5" with scale 2 as "0.05".
std::string PointedText(const std::string& digits, uint32_t scale) {
  const bool negative = digits[0] == '-';
  std::string magnitude = digits.substr(negative ? 1 : 0);
  // Zeros are padded on the left until a digit stands before the point. Example: "5" with scale 2
  // becomes "005", then "0.05".
  if (magnitude.size() <= scale) magnitude.insert(0, scale + 1 - magnitude.size(), '0');
  if (scale > 0) magnitude.insert(magnitude.size() - scale, ".");
  return (negative ? "-" : "") + magnitude;
}

}  // namespace

bool HoldsWholeUnits(const DescriptorField& field) {
  const ValueKind kind = ValueKindOf(field);
  return kind == ValueKind::kInteger ||
         (kind == ValueKind::kDecimal && DecimalShapeOf(field).decimals == 0);
}

std::string ReadProblem(ReadStatus status) {
  return status == ReadStatus::kOutOfRange ? "its value does not fit 64 bits"
                                           : kNoValueOfItsType;
}

bool ReadDecimalDigits(const DescriptorField& field, const uint8_t* bytes,
                       DecimalDigits* value) {
  if (ValueKindOf(field) == ValueKind::kInteger) {
    int64_t units;
    if (ReadUnits(field, bytes, &units) != ReadStatus::kValue) return false;
    *value = {std::to_string(units), 0};
    return true;
  }
  const DecimalShape shape = DecimalShapeOf(field);
  std::string text = field.type == kTypePackedDecimal
                         ? DecodePacked(bytes, field.elem_size, shape)
                         : DecodeUnpacked(bytes, field.elem_size, shape);
  // An empty decoded text means the bytes hold no value.
  if (text.empty()) return false;
  const size_t point = text.find('.');
  if (point != std::string::npos) text.erase(point, 1);
  // "-0.05" became "-005": the digits keep no leading zeros.
  const size_t sign = text[0] == '-' ? 1 : 0;
  const size_t first = text.find_first_not_of('0', sign);
  // Example: "-005" has sign 1 and first 3, so 2 characters are erased, giving "-5". When every
  // digit is zero, all but the last is erased: "000" becomes "0", and "-000" becomes "-0", which
  // the next line turns into "0".
  text.erase(sign, (first == std::string::npos ? text.size() - 1 : first) - sign);
  if (text == "-0") text = "0";
  *value = {text, static_cast<int32_t>(shape.decimals)};
  return true;
}

std::string WriteDecimalDigits(const DescriptorField& field, const char* digits,
                               int32_t scale, uint8_t* bytes) {
  const std::string text = digits;
  if (!IsDigitText(text))
    return "\"" + text + "\" is not an optional '-' followed by digits";
  const uint32_t places =
      ValueKindOf(field) == ValueKind::kDecimal ? DecimalShapeOf(field).decimals : 0;
  // The scale must lie in 0..places, so an integer column accepts only scale 0.
  if (scale < 0 || static_cast<uint32_t>(scale) > places)
    return "scale " + std::to_string(scale) + " is not 0.." + std::to_string(places);
  if (ValueKindOf(field) == ValueKind::kInteger) {
    // errno is cleared first, so an ERANGE seen next can only come from this strtoll.
    errno = 0;
    const long long units = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return text + " does not fit 64 bits";
    return WriteUnits(field, units, bytes);
  }
  const std::string pointed = PointedText(text, static_cast<uint32_t>(scale));
  // The encoder writes into a copy of the current bytes, so a refused value leaves the field as it
  // was.
  std::vector<uint8_t> scratch(bytes, bytes + field.elem_size);
  const std::string why =
      field.type == kTypePackedDecimal
          ? EncodePacked(pointed, DecimalShapeOf(field), field.elem_size, scratch.data(),
                         IsUnsignedPacked(field))
          : EncodeUnpacked(pointed, DecimalShapeOf(field), field.elem_size,
                           scratch.data());
  if (why.empty()) std::memcpy(bytes, scratch.data(), field.elem_size);
  return why;
}

}  // namespace q9dos
