/*
 * Decodes one column of raw records into text appended to a shared buffer. The constructor
 * classifies the column once into a Kind and caches its offset, size and integer or decimal shape.
 * Append then dispatches on that Kind for each record, and any case that finds bytes it cannot
 * show falls through to the "hex:" form. Append's result tells a JSON writer whether the text may
 * go out unquoted. AppendShortestReal gives the shortest form of a real that reads back as the
 * same number.
 */
#include "layout/codec/column_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "layout/base/number_parse.h"
#include "layout/codec/field_codec.h"
#include "layout/text/date_time_text.h"
#include "layout/text/decimal_text.h"
#include "layout/text/plain_text.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// The most digits a decimal is decoded with here; longer ones (rare) go
// through DecodePacked and DecodeUnpacked.
constexpr uint32_t kMostDigits = 64;

void AppendHex(const uint8_t* bytes, uint32_t count, std::string* out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const size_t start = out->size();
  // Grows the buffer once to its final size (four prefix characters and two digits per byte) and
  // fills it in place; the text matches HexValue's.
  out->resize(start + 4 + 2 * size_t{count});
  char* at = out->data() + start;
  memcpy(at, "hex:", 4);
  at += 4;
  for (uint32_t i = 0; i < count; ++i) {
    *at++ = kDigits[bytes[i] >> 4];
    *at++ = kDigits[bytes[i] & 0x0F];
  }
}

template <typename Integer>
void AppendInteger(Integer value, std::string* out) {
  char text[24];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out->append(text, static_cast<size_t>(result.ptr - text));
}

// `digits` (exactly shape.digits of them) as a decimal with shape.decimals
// places and no leading zeros: "0.05", "-12.00".
void AppendDecimal(const char* digits, DecimalShape shape, bool negative,
                   std::string* out) {
  if (negative) out->push_back('-');
  // With 5 digits and 2 decimals, "00012" has the whole part "000", which prints as "0", giving
  // "0.12".
  const uint32_t whole = shape.digits - shape.decimals;
  uint32_t first = 0;
  while (first < whole && digits[first] == '0') ++first;
  if (first == whole)
    out->push_back('0');
  else
    out->append(digits + first, whole - first);
  if (shape.decimals == 0) return;
  out->push_back('.');
  out->append(digits + whole, shape.decimals);
}

// -1 for a negative sign nibble, 1 for a positive one, 0 for any other.
int PackedSign(uint8_t nibble) {
  if (nibble == 0xB || nibble == 0xD) return -1;
  if (nibble == 0xA || nibble == 0xC || nibble == 0xE || nibble == 0xF) return 1;
  return 0;
}

bool ShapeFits(DecimalShape shape, uint32_t capacity) {
  return shape.digits >= 1 && shape.decimals <= shape.digits && shape.digits <= capacity;
}

// False, appending nothing, when the bytes are no packed decimal of the shape.
bool AppendPacked(const uint8_t* bytes, uint32_t size, DecimalShape shape,
                  std::string* out) {
  if (size == 0) return false;
  // The last byte's low nibble is the sign, so size bytes hold 2*size-1 digit nibbles: 3 bytes
  // hold 5.
  const uint32_t nibbles = 2 * size - 1;
  if (!ShapeFits(shape, nibbles)) return false;
  // Shapes wider than the local buffer go to DecodePacked, whose empty result means failure.
  if (shape.digits > kMostDigits) {
    const std::string text = DecodePacked(bytes, size, shape);
    out->append(text);
    return !text.empty();
  }
  const int sign = PackedSign(bytes[size - 1] & 0x0F);
  if (sign == 0) return false;
  char digits[kMostDigits];
  // Leading nibbles beyond the shape's digits must be zero: bytes 01 23 4C with 4 digits and 2
  // decimals have one spare 0, then the digits 1234 and the sign C, giving "12.34".
  const uint32_t spare = nibbles - shape.digits;
  for (uint32_t i = 0; i < nibbles; ++i) {
    const uint8_t nibble = (i % 2 == 0) ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F;
    if (nibble > 9) return false;
    if (i < spare) {
      if (nibble != 0) return false;
    } else {
      digits[i - spare] = static_cast<char>('0' + nibble);
    }
  }
  AppendDecimal(digits, shape, sign < 0, out);
  return true;
}

bool AppendUnpacked(const uint8_t* bytes, uint32_t size, DecimalShape shape,
                    std::string* out) {
  // An unpacked decimal is one ASCII digit per byte with no sign, so the size must equal the digit
  // count and the value is never negative.
  if (shape.digits != size || !ShapeFits(shape, size)) return false;
  for (uint32_t i = 0; i < size; ++i)
    if (bytes[i] < '0' || bytes[i] > '9') return false;
  AppendDecimal(reinterpret_cast<const char*>(bytes), shape, /*negative=*/false, out);
  return true;
}

}  // namespace

void AppendShortestReal(double value, bool single, std::string* out) {
  if (std::isinf(value)) {
    out->append(value < 0 ? "-inf" : "inf");
    return;
  }
  // The codec tries 1, 2, ... significant digits, each correctly rounded,
  // until the text reads back (through a double, for a single) as the same
  // number. No fewer digits than the shortest form of a double can read
  // back as that double, so a double starts there; a single read back
  // through a double may take fewer than its own shortest form, so it
  // starts at 1.
  char text[48];
  int precision = 1;
  if (!single) {
    const std::to_chars_result shortest =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    // Counting the mantissa digits of the shortest form, skipping the sign and the point, gives
    // the starting precision: 0.1 is "1e-01", precision 1.
    precision = 0;
    for (const char* at = text; at < shortest.ptr && *at != 'e'; ++at)
      precision += *at >= '0' && *at <= '9';
  }
  std::to_chars_result result{};
  // to_chars takes the digits after the point, hence precision - 1; for 0.1 the first try,
  // "1e-01", reads back equal and ends the loop.
  for (; precision <= 17; ++precision) {
    result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                           precision - 1);
    double back = 0;
    ParseDoubleText(text, result.ptr, &back);
    if (single ? static_cast<float>(back) == static_cast<float>(value) : back == value)
      break;
  }
  // If no precision read back, the text holds the 17-digit form, and precision is set to match it
  // for the layout below.
  if (precision > 17) precision = 17;
  // "[-]d[.ddd]e(+|-)xx", laid out as %.<precision>g lays it out: fixed
  // for an exponent from -4 to below the precision, without trailing zeros.
  const char* at = text;
  if (*at == '-') out->push_back(*at++);
  char digits[32];
  int count = 0;
  // Trailing zeros of the mantissa are dropped afterwards, but one digit is always kept.
  for (; *at != 'e'; ++at)
    if (*at != '.') digits[count++] = *at;
  while (count > 1 && digits[count - 1] == '0') --count;
  ++at;
  const bool below_one = *at++ == '-';
  int exponent = 0;
  for (; at < result.ptr; ++at) exponent = exponent * 10 + (*at - '0');
  if (below_one) exponent = -exponent;
  // Fixed form as %g chooses it: 0.1 has exponent -1, so it becomes "0.", no zeros, then "1"; 100
  // has exponent 2, not below precision 1, and is written "1e+02".
  if (exponent >= -4 && exponent < precision) {
    if (exponent >= 0) {
      const int whole = exponent + 1;
      out->append(digits, static_cast<size_t>(std::min(whole, count)));
      // The trimmed digits can be fewer than the whole part, which is then padded with zeros.
      if (count < whole) out->append(static_cast<size_t>(whole - count), '0');
      if (count > whole) {
        out->push_back('.');
        out->append(digits + whole, static_cast<size_t>(count - whole));
      }
    } else {
      out->append("0.");
      out->append(static_cast<size_t>(-exponent - 1), '0');
      out->append(digits, static_cast<size_t>(count));
    }
    return;
  }
  out->push_back(digits[0]);
  if (count > 1) {
    out->push_back('.');
    out->append(digits + 1, static_cast<size_t>(count - 1));
  }
  out->push_back('e');
  out->push_back(exponent < 0 ? '-' : '+');
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out->push_back('0');
  AppendInteger(magnitude, out);
}

ColumnText::ColumnText(const RecordLayout& layout, size_t column)
    : field_(layout.Columns()[column].field),
      encoding_(layout.Encoding()),
      offset_(layout.Columns()[column].offset),
      size_(field_.elem_size) {
  // The order of DecodeElement's cases.
  DateTimeCounting counting;
  // A field that fits two kinds gets the first test it passes; a real qualifies only at its type's
  // fixed size, and a string only without a text encoding.
  if (IsRawBytes(field_))
    kind_ = Kind::kHex;
  else if (DateTimeCountingOf(field_, &counting))
    kind_ = Kind::kDecoded;
  else if (IntegerShapeOf(field_, &integer_))
    kind_ = Kind::kInteger;
  else if ((field_.type == kTypeReal4 || field_.type == kTypeReal8) &&
           size_ == FindTypeSizeRule(field_.type)->fixed_size)
    kind_ = Kind::kReal;
  else if (size_ > 0 && IsStringType(field_.type))
    kind_ = encoding_ == nullptr ? Kind::kString : Kind::kDecoded;
  else if (field_.type == kTypePackedDecimal)
    kind_ = Kind::kPacked;
  else if (field_.type == kTypeUnpackedDecimal)
    kind_ = Kind::kUnpacked;
  else
    kind_ = Kind::kHex;
  // Only the decimal kinds read decimal_; integer_ is filled by IntegerShapeOf during
  // classification.
  if (kind_ == Kind::kPacked || kind_ == Kind::kUnpacked)
    decimal_ = DecimalShapeOf(field_);
}

bool ColumnText::Append(const uint8_t* record, std::string* out) const {
  const uint8_t* bytes = record + offset_;
  switch (kind_) {
    case Kind::kInteger:
      AppendInteger(LoadInteger(integer_, bytes), out);
      return true;
    case Kind::kReal: {
      const double value = LoadReal(bytes, size_);
      // A NaN is shown only as hex; an infinity is written "inf" or "-inf" but reported as no
      // number, since JSON cannot write it.
      if (std::isnan(value)) break;
      AppendShortestReal(value, size_ == 4, out);
      return !std::isinf(value);
    }
    case Kind::kString: {
      const uint8_t* text;
      size_t length;
      if (!PlainStringText(field_, bytes, &text, &length)) break;
      out->append(reinterpret_cast<const char*>(text), length);
      // Text and decimals go out as JSON strings, which returning false asks for.
      return false;
    }
    case Kind::kPacked:
      if (!AppendPacked(bytes, size_, decimal_, out)) break;
      return false;
    case Kind::kUnpacked:
      if (!AppendUnpacked(bytes, size_, decimal_, out)) break;
      return false;
    case Kind::kDecoded: {
      const std::string text = DecodeElement(field_, bytes, encoding_);
      out->append(text);
      return IsJsonNumber(field_, text);
    }
    case Kind::kHex:
      break;
  }
  // Every case that breaks out of the switch arrives here having appended nothing, and its bytes
  // are written as hex.
  AppendHex(bytes, size_, out);
  return false;
}

}  // namespace q9dos
