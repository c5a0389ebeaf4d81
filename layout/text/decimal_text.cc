/*
 * Converts the bytes of packed and unpacked decimal fields to text, or to an integer count of the
 * smallest unit, and back. Decoding checks the bytes against a DecimalShape, then FormatDigits
 * places the point. Encoding from text goes through ParseDigits, which yields exactly shape.digits
 * digit characters that are then laid into nibbles or bytes. The units encoders write the bytes
 * directly when the value plainly fits; otherwise they spell the value with UnitsText and pass it
 * to the text encoders, so a refusal carries the same message. ShapeFits checks the shape before
 * any bytes are read or written.
 */
#include "layout/text/decimal_text.h"

#include <cctype>
#include <cstring>

namespace q9dos {

namespace {

// The signs that the encoders write; SignOf accepts a wider set when reading.
constexpr uint8_t kSignPositive = 0xC;
constexpr uint8_t kSignNegative = 0xD;
constexpr uint8_t kSignUnsigned = 0xF;

// -1 for a negative sign nibble, 1 for a positive one, 0 for a digit.
int SignOf(uint8_t nibble) {
  switch (nibble) {
    case 0xB:
    case 0xD:
      return -1;
    case 0xA:
    case 0xC:
    case 0xE:
    case 0xF:
      return 1;
    default:
      return 0;
  }
}

// "digits" as a number with `decimals` places after the point.
std::string FormatDigits(const std::string& digits, uint32_t decimals, bool negative) {
  // Expects digits.size() >= decimals. With "001205", 2 decimals and negative set, the whole part
  // "0012" becomes "12", giving "-12.05"; an all-zero whole part becomes "0".
  std::string whole = digits.substr(0, digits.size() - decimals);
  size_t first = whole.find_first_not_of('0');
  whole = first == std::string::npos ? "0" : whole.substr(first);
  std::string text = negative ? "-" + whole : whole;
  if (decimals > 0) text += "." + digits.substr(digits.size() - decimals);
  return text;
}

// Parses `text` into exactly shape.digits digits. Returns "" or the reason.
std::string ParseDigits(const std::string& text, DecimalShape shape, std::string* digits,
                        bool* negative) {
  // Bounds-checked, so a scan can run to the end of the text.
  const auto is_digit = [&text](size_t at) {
    return at < text.size() && isdigit(static_cast<unsigned char>(text[at]));
  };
  size_t at = 0;
  *negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+'))
    *negative = text[at++] == '-';
  size_t whole_at = at;
  while (is_digit(at)) ++at;
  const size_t whole_end = at;
  size_t fraction_at = at, fraction_end = at;
  if (at < text.size() && text[at] == '.') {
    fraction_at = ++at;
    while (is_digit(at)) ++at;
    fraction_end = at;
  }
  // Rejects trailing characters and text with no digit on either side of the point: "." and "-"
  // are refused, while "5." and ".5" are accepted.
  if (at != text.size() || (whole_end == whole_at && fraction_end == fraction_at))
    return "\"" + text + "\" is not a decimal number";
  while (whole_at < whole_end && text[whole_at] == '0') ++whole_at;
  const size_t whole = whole_end - whole_at;
  // Shape {5,2} leaves room for 3 digits before the point, so "1234" is refused.
  if (whole > shape.digits - shape.decimals)
    return "\"" + text + "\" has more than " +
           std::to_string(shape.digits - shape.decimals) + " digits before the point";
  size_t fraction = fraction_end - fraction_at;
  // Extra places pass only when they are zeros: into 2 decimals, "1.2500" becomes 1.25 and "1.251"
  // is refused.
  if (fraction > shape.decimals) {
    for (size_t i = fraction_at + shape.decimals; i < fraction_end; ++i)
      if (text[i] != '0')
        return "\"" + text + "\" has more than " + std::to_string(shape.decimals) +
               " decimal places";
    fraction = shape.decimals;
  }
  // Zero padding on the left, then the whole digits, the fraction, and zero padding on the right:
  // shape {5,2} with "12.5" gives "01250".
  digits->assign(shape.digits - shape.decimals - whole, '0');
  digits->append(text, whole_at, whole);
  digits->append(text, fraction_at, fraction);
  digits->append(shape.decimals - fraction, '0');
  return "";
}

// At least one digit, no more decimals than digits, and digits within the room the bytes give
// (digit nibbles or bytes).
bool ShapeFits(DecimalShape shape, uint32_t capacity) {
  return shape.digits >= 1 && shape.decimals <= shape.digits && shape.digits <= capacity;
}

}  // namespace

namespace {

// The digits of a packed field of this shape (exactly shape.digits of
// them), or false when a nibble is no digit, a spare nibble is set or the
// sign is unknown.
bool PackedDigits(const uint8_t* bytes, uint32_t size, DecimalShape shape,
                  std::string* digits, bool* negative) {
  // A 3-byte field has 5 digit nibbles before the sign nibble.
  const uint32_t nibbles = 2 * size - 1;  // digit nibbles; the last is the sign
  if (size == 0 || !ShapeFits(shape, nibbles)) return false;
  const int sign = SignOf(bytes[size - 1] & 0x0F);
  if (sign == 0) return false;
  digits->clear();
  for (uint32_t i = 0; i < nibbles; ++i) {
    // An even index takes the high nibble of byte i/2, an odd index the low nibble.
    uint8_t nibble = (i % 2 == 0) ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F;
    if (nibble > 9) return false;
    // Nibbles in front of the shape's digits are spare: with size 3 and 4 digits, the first nibble
    // must be 0.
    if (i < nibbles - shape.digits) {
      if (nibble != 0) return false;
    } else {
      digits->push_back(static_cast<char>('0' + nibble));
    }
  }
  *negative = sign < 0;
  return true;
}

// Digits of up to 18 places as an integer.
bool DigitsToUnits(const std::string& digits, bool negative, int64_t* units) {
  // Eighteen digits stay below 10^18, which fits int64.
  if (digits.size() > 18) return false;
  int64_t value = 0;
  for (char d : digits) value = value * 10 + (d - '0');
  *units = negative ? -value : value;
  return true;
}

}  // namespace

std::string DecodePacked(const uint8_t* bytes, uint32_t size, DecimalShape shape) {
  std::string digits;
  bool negative;
  if (!PackedDigits(bytes, size, shape, &digits, &negative)) return "";
  return FormatDigits(digits, shape.decimals, negative);
}

bool IsPackedDecimal(const uint8_t* bytes, uint32_t size, DecimalShape shape) {
  const uint32_t nibbles = 2 * size - 1;
  if (size == 0 || !ShapeFits(shape, nibbles) || SignOf(bytes[size - 1] & 0x0F) == 0)
    return false;
  for (uint32_t i = 0; i < nibbles; ++i) {
    const uint8_t nibble = (i % 2 == 0) ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F;
    if (nibble > 9 || (i < nibbles - shape.digits && nibble != 0)) return false;
  }
  return true;
}

bool IsUnpackedDecimal(const uint8_t* bytes, uint32_t size, DecimalShape shape) {
  if (shape.digits != size || !ShapeFits(shape, size)) return false;
  for (uint32_t i = 0; i < size; ++i)
    if (bytes[i] < '0' || bytes[i] > '9') return false;
  return true;
}

bool DecodePackedUnits(const uint8_t* bytes, uint32_t size, DecimalShape shape,
                       int64_t* units) {
  const uint32_t nibbles = 2 * size - 1;
  // Limiting digits to 18 keeps the total within int64; spare nibbles are 0, so adding them into
  // value changes nothing.
  if (size == 0 || shape.digits > 18 || !ShapeFits(shape, nibbles)) return false;
  const int sign = SignOf(bytes[size - 1] & 0x0F);
  if (sign == 0) return false;
  int64_t value = 0;
  for (uint32_t i = 0; i < nibbles; ++i) {
    const uint8_t nibble = (i % 2 == 0) ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F;
    if (nibble > 9 || (i < nibbles - shape.digits && nibble != 0)) return false;
    // Bytes 0x12 0x34 0x5D with shape {5,2} give 12345 and then -12345, which is -123.45.
    value = value * 10 + nibble;
  }
  *units = sign < 0 ? -value : value;
  return true;
}

bool DecodeUnpackedUnits(const uint8_t* bytes, uint32_t size, DecimalShape shape,
                         int64_t* units) {
  if (shape.digits != size || !ShapeFits(shape, size)) return false;
  std::string digits(reinterpret_cast<const char*>(bytes), size);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  // An unpacked field has no sign, so the count is never negative.
  return DigitsToUnits(digits, false, units);
}

std::string DecodeUnpacked(const uint8_t* bytes, uint32_t size, DecimalShape shape) {
  if (shape.digits != size || !ShapeFits(shape, size)) return "";
  std::string digits(reinterpret_cast<const char*>(bytes), size);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return "";
  return FormatDigits(digits, shape.decimals, false);
}

std::string EncodePacked(const std::string& text, DecimalShape shape, uint32_t size,
                         uint8_t* out, bool is_unsigned) {
  const uint32_t nibbles = 2 * size - 1;
  if (size == 0 || !ShapeFits(shape, nibbles))
    return "the field's digits do not fit its size";
  std::string digits;
  bool negative;
  std::string why = ParseDigits(text, shape, &digits, &negative);
  if (!why.empty()) return why;
  // A negative zero such as "-0.00" is accepted by an unsigned field and gets the 0xF sign.
  if (is_unsigned && negative && digits.find_first_not_of('0') != std::string::npos)
    return "\"" + text + "\" is negative; the field is unsigned";
  // Pads with the spare nibbles so that digits has exactly one character per digit nibble.
  digits.insert(0, nibbles - shape.digits, '0');
  // Cleared first because the loop ORs each nibble into its byte.
  memset(out, 0, size);
  for (uint32_t i = 0; i < nibbles; ++i) {
    uint8_t nibble = static_cast<uint8_t>(digits[i] - '0');
    out[i / 2] |= (i % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
  }
  // The digit nibbles end at the high nibble of the last byte, so its low nibble is still 0 for
  // the sign. For example, "-123.45" with shape {5,2} in 3 bytes gives 0x12 0x34 0x5D.
  out[size - 1] |= is_unsigned ? kSignUnsigned : negative ? kSignNegative : kSignPositive;
  return "";
}

std::string EncodeUnpacked(const std::string& text, DecimalShape shape, uint32_t size,
                           uint8_t* out) {
  if (shape.digits != size || !ShapeFits(shape, size))
    return "the field's digits do not match its size";
  std::string digits;
  bool negative;
  std::string why = ParseDigits(text, shape, &digits, &negative);
  if (!why.empty()) return why;
  // Only a zero may carry a minus sign, since the bytes have nowhere to keep it.
  if (negative && digits.find_first_not_of('0') != std::string::npos)
    return "\"" + text + "\" is negative; the field has no sign";
  memcpy(out, digits.data(), size);
  return "";
}

namespace {

// The text of `units` with the shape's decimal places, as a person writes
// it ("-12.05"), for the messages of a value that does not fit.
std::string UnitsText(int64_t units, DecimalShape shape) {
  const bool negative = units < 0;
  // Negating in uint64 gives the magnitude even for INT64_MIN.
  std::string digits = std::to_string(negative ? -static_cast<uint64_t>(units)
                                               : static_cast<uint64_t>(units));
  // Pads so that at least one digit stands before the point: 5 units with 2 decimals becomes
  // "005", shown as "0.05".
  if (digits.size() <= shape.decimals)
    digits.insert(0, shape.decimals + 1 - digits.size(), '0');
  return FormatDigits(digits, shape.decimals, negative);
}

}  // namespace

std::string EncodePackedUnits(int64_t units, DecimalShape shape, uint32_t size,
                              uint8_t* out, bool is_unsigned) {
  const uint32_t nibbles = 2 * size - 1;
  uint64_t magnitude =
      units < 0 ? -static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  uint64_t limit = 1;
  // limit is 10^digits; capping the loop at 19 factors keeps it within uint64.
  for (uint32_t d = 0; d < shape.digits && d < 19; ++d) limit *= 10;
  // Anything that does not plainly fit takes the text path, for its message.
  if (size == 0 || !ShapeFits(shape, nibbles) || shape.digits > 18 ||
      magnitude >= limit || (is_unsigned && units < 0))
    return EncodePacked(UnitsText(units, shape), shape, size, out, is_unsigned);
  memset(out, 0, size);
  // Fills digit nibbles from the last one backward and stops once the magnitude is 0, leaving the
  // leading nibbles at 0 from memset. 12345 in 3 bytes gives 0x12 0x34 0x5_, the same bytes that
  // the text path gives.
  for (uint32_t i = nibbles; i-- > 0 && magnitude != 0; magnitude /= 10) {
    const uint8_t nibble = static_cast<uint8_t>(magnitude % 10);
    out[i / 2] |= (i % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
  }
  out[size - 1] |= is_unsigned ? kSignUnsigned
                   : units < 0 ? kSignNegative
                               : kSignPositive;
  return "";
}

std::string EncodeUnpackedUnits(int64_t units, DecimalShape shape, uint32_t size,
                                uint8_t* out) {
  uint64_t limit = 1;
  for (uint32_t d = 0; d < shape.digits && d < 19; ++d) limit *= 10;
  // Anything that does not plainly fit takes the text path, for its message.
  if (shape.digits != size || !ShapeFits(shape, size) || shape.digits > 18 || units < 0 ||
      static_cast<uint64_t>(units) >= limit)
    return EncodeUnpacked(UnitsText(units, shape), shape, size, out);
  uint64_t magnitude = static_cast<uint64_t>(units);
  // Writes every byte from the right, leading zeros included: 42 in 4 bytes becomes "0042".
  for (uint32_t i = size; i-- > 0; magnitude /= 10)
    out[i] = static_cast<uint8_t>('0' + magnitude % 10);
  return "";
}

}  // namespace q9dos
