#include "layout/codec/field_value.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "layout/base/number_parse.h"
#include "layout/text/decimal_text.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// The decimal's text ("-12.50"), or "" for bytes that are no decimal.
std::string DecimalText(const DescriptorField& field, const uint8_t* bytes) {
  return field.type == kTypePackedDecimal
             ? DecodePacked(bytes, field.elem_size, DecimalShapeOf(field))
             : DecodeUnpacked(bytes, field.elem_size, DecimalShapeOf(field));
}

ReadStatus ReadDecimalUnits(const DescriptorField& field, const uint8_t* bytes,
                            int64_t* units) {
  const DecimalShape shape = DecimalShapeOf(field);
  const bool fits = field.type == kTypePackedDecimal
                        ? DecodePackedUnits(bytes, field.elem_size, shape, units)
                        : DecodeUnpackedUnits(bytes, field.elem_size, shape, units);
  if (fits) return ReadStatus::kValue;
  // More than 18 digits: the text says whether the value is one at all,
  // and its digits whether they fit 64 bits.
  std::string text = DecimalText(field, bytes);
  if (text.empty()) return ReadStatus::kInvalidBytes;
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return ReadStatus::kOutOfRange;
  *units = value;
  return ReadStatus::kValue;
}

// Writes through a scratch copy, so that a refused value leaves no trace.
// A decimal's element (at most 31 digit bytes) fits the stack.
template <typename Encode>
std::string WriteWhole(uint32_t size, uint8_t* bytes, Encode encode) {
  uint8_t small[32];
  std::vector<uint8_t> large;
  uint8_t* scratch = small;
  if (size > sizeof small) {
    large.resize(size);
    scratch = large.data();
  }
  std::memcpy(scratch, bytes, size);
  std::string why = encode(scratch);
  if (why.empty()) std::memcpy(bytes, scratch, size);
  return why;
}

std::string FixedText(double value, int places) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

// `value` as a count of units of `decimals` places, found without text for
// the values most decimals hold: the fewest places whose integer, divided
// back, is the double again. Both operands of that division are exact
// doubles, so it gives the double nearest the decimal. False when the
// count would reach 15 digits or the field has more than 15 places; the
// text of the value decides those.
bool ExactDecimalUnits(double value, uint32_t decimals, int64_t* units) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals > 15) return false;
  for (uint32_t places = 0; places <= decimals; ++places) {
    const double scaled = std::nearbyint(value * kPowers[places]);
    if (!(std::fabs(scaled) < 1e15)) return false;
    if (scaled / kPowers[places] == value)
      return !__builtin_mul_overflow(static_cast<int64_t>(scaled),
                                     static_cast<int64_t>(kPowers[decimals - places]),
                                     units);
  }
  return false;
}

}  // namespace

ReadStatus ReadUnits(const DescriptorField& field, const uint8_t* bytes, int64_t* units) {
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) {
    *units = LoadInteger(shape, bytes);
    return ReadStatus::kValue;
  }
  if (IsDecimalField(field) && field.elem_size > 0)
    return ReadDecimalUnits(field, bytes, units);
  return ReadStatus::kInvalidBytes;
}

// The double of the fewest significant digits that read back as the
// single, rounded as printf rounds them ("0.025"), rather than the single's
// binary value widened (0.025000000372529). A scan does this for every
// row, so it uses the library's exact conversions, not printf's.
double ShownSingle(float value) {
  if (!std::isfinite(value)) return value;
  char text[64];
  uint32_t bits;
  memcpy(&bits, &value, 4);
  // The shortest digits that read back are those printf rounds to, except
  // where the singles below lie closer than those above (a significand of
  // all zeros): there the nearest digits of that length may not read back.
  if ((bits & 0x7FFFFFu) != 0 || (bits & 0x7F800000u) == 0) {
    char* end =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific)
            .ptr;
    *end = '\0';
    double shown = value;
    ParseDoubleText(text, end, &shown);
    return shown;
  }
  for (int digits = 1; digits <= 9; ++digits) {
    char* end = std::to_chars(text, text + sizeof text - 1, value,
                              std::chars_format::general, digits)
                    .ptr;
    *end = '\0';
    float back = 0;
    if (!ParseFloatText(text, end, &back) || back != value) continue;
    double shown = value;
    ParseDoubleText(text, end, &shown);
    return shown;
  }
  return value;
}

double RealValue(const uint8_t* bytes, uint32_t size) {
  if (size != 4) return LoadReal(bytes, size);
  return ShownSingle(static_cast<float>(LoadReal(bytes, 4)));
}

ReadStatus ReadDouble(const DescriptorField& field, const uint8_t* bytes, double* value) {
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) {
    *value = static_cast<double>(LoadInteger(shape, bytes));
    return ReadStatus::kValue;
  }
  if (IsRealField(field)) {
    *value = RealValue(bytes, field.elem_size);
    return ReadStatus::kValue;
  }
  if (!IsDecimalField(field) || field.elem_size == 0) return ReadStatus::kInvalidBytes;
  const DecimalShape shape_of_decimal = DecimalShapeOf(field);
  int64_t units;
  // Up to 15 digits the units and the power of ten are exact doubles, and
  // one division rounds their quotient correctly; beyond, strtod does.
  if (shape_of_decimal.digits <= 15 &&
      ReadDecimalUnits(field, bytes, &units) == ReadStatus::kValue) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    *value = static_cast<double>(units) / kPowers[shape_of_decimal.decimals];
    return ReadStatus::kValue;
  }
  const std::string text = DecimalText(field, bytes);
  if (text.empty()) return ReadStatus::kInvalidBytes;
  *value = std::strtod(text.c_str(), nullptr);
  return ReadStatus::kValue;
}

std::string WriteUnits(const DescriptorField& field, int64_t units, uint8_t* bytes) {
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) {
    const int bits = 8 * static_cast<int>(shape.size);
    const int64_t high =
        shape.is_signed ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
    const int64_t low = shape.is_signed ? -high - 1 : 0;
    if (units < low || units > high)
      return "\"" + std::to_string(units) + "\" is outside " + std::to_string(low) +
             ".." + std::to_string(high);
    for (uint32_t i = 0; i < shape.size; ++i)
      bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(units) >> (8 * i));
    return "";
  }
  if (!IsDecimalField(field) || field.elem_size == 0)
    return "a " + DescribeFieldType(field) + " field holds no number";
  const DecimalShape shape_of_decimal = DecimalShapeOf(field);
  return WriteWhole(field.elem_size, bytes, [&](uint8_t* out) {
    return field.type == kTypePackedDecimal
               ? EncodePackedUnits(units, shape_of_decimal, field.elem_size, out,
                                   IsUnsignedPacked(field))
               : EncodeUnpackedUnits(units, shape_of_decimal, field.elem_size, out);
  });
}

std::string WriteDouble(const DescriptorField& field, double value, uint8_t* bytes) {
  // The value as a refusal names it; made only for one.
  const auto text = [value] { return "\"" + ShortestDoubleText(value) + "\""; };
  if (std::isnan(value)) return "NaN is not a number a field can hold";
  if (IsRealField(field)) {
    if (field.elem_size == 4) {
      // From here on a value rounds to infinity as a single.
      constexpr double kSingleOverflow = 0x1.ffffffp127;
      if (std::isfinite(value) && std::fabs(value) >= kSingleOverflow)
        return text() + " is too large for a 4-byte real";
      const float single = static_cast<float>(value);
      std::memcpy(bytes, &single, 4);  // little-endian targets only
    } else {
      std::memcpy(bytes, &value, 8);
    }
    return "";
  }
  if (!std::isfinite(value)) return text() + " is not a finite number";
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) {
    if (std::trunc(value) != value || std::fabs(value) >= 0x1p63)
      return text() + " is not an integer of " + DescribeFieldType(field);
    return WriteUnits(field, static_cast<int64_t>(value), bytes);
  }
  if (!IsDecimalField(field) || field.elem_size == 0)
    return "a " + DescribeFieldType(field) + " field holds no number";
  // The fewest places that give the double back; more than the field has
  // would not be stored exactly.
  const DecimalShape shape_of_decimal = DecimalShapeOf(field);
  int64_t units;
  if (ExactDecimalUnits(value, shape_of_decimal.decimals, &units))
    return WriteUnits(field, units, bytes);
  for (uint32_t places = 0; places <= shape_of_decimal.decimals; ++places) {
    const std::string fixed = FixedText(value, static_cast<int>(places));
    if (std::strtod(fixed.c_str(), nullptr) != value) continue;
    return WriteWhole(field.elem_size, bytes, [&](uint8_t* out) {
      return field.type == kTypePackedDecimal
                 ? EncodePacked(fixed, shape_of_decimal, field.elem_size, out,
                                IsUnsignedPacked(field))
                 : EncodeUnpacked(fixed, shape_of_decimal, field.elem_size, out);
    });
  }
  return text() + " has more than " + std::to_string(shape_of_decimal.decimals) +
         " decimal places";
}

std::string ShortestDoubleText(double value) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace q9dos
