/*
 * Converts between decimal text and fixed-shape digit fields in two encodings: packed, with two
 * digits per byte and a sign in the last byte's low nibble, and unpacked, with one unsigned ASCII
 * digit per byte. The decoders check every nibble or byte and return "" on any mismatch. Otherwise
 * FormatDigits turns exactly shape.digits digits into text with a point. The encoders first
 * normalize the text with ParseDigits to exactly shape.digits digits, then lay them out. ShapeFits
 * guards all four entry points against shapes the field cannot hold.
 */
#include "cli/decimal_text.h"

#include <cctype>
#include <cstring>

namespace {

// Sign nibbles; DecodePacked rejects any other value in the sign position.
constexpr uint8_t kSignPositive = 0xC;
constexpr uint8_t kSignNegative = 0xD;

// "digits" as a number with `decimals` places after the point.
std::string FormatDigits(const std::string& digits, uint32_t decimals,
                         bool negative) {
  // digits has shape.digits characters and decimals <= that, so the split is in range: "00123"
  // with 2 decimals gives whole "001", trimmed to "1", and the result "1.23".
  std::string whole = digits.substr(0, digits.size() - decimals);
  size_t first = whole.find_first_not_of('0');
  // An all-zero whole part prints as "0", so "00005" with 2 decimals gives "0.05".
  whole = first == std::string::npos ? "0" : whole.substr(first);
  std::string text = negative ? "-" + whole : whole;
  if (decimals > 0) text += "." + digits.substr(digits.size() - decimals);
  return text;
}

// Parses `text` into exactly shape.digits digits. Returns "" or the reason.
std::string ParseDigits(const std::string& text, DecimalShape shape,
                        std::string* digits, bool* negative) {
  size_t at = 0;
  *negative = false;
  // At most one sign is taken; "+" leaves negative false.
  if (at < text.size() && (text[at] == '-' || text[at] == '+'))
    *negative = text[at++] == '-';
  std::string whole, fraction;
  while (at < text.size() && isdigit(static_cast<unsigned char>(text[at])))
    whole += text[at++];
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isdigit(static_cast<unsigned char>(text[at])))
      fraction += text[at++];
  }
  // Rejects trailing characters, empty text, a lone sign and a lone "."; "1." and ".5" both pass.
  if (at != text.size() || (whole.empty() && fraction.empty()))
    return "\"" + text + "\" is not a decimal number";
  size_t first = whole.find_first_not_of('0');
  // Leading zeros do not count toward the limit, so "007" has one digit before the point.
  whole = first == std::string::npos ? "" : whole.substr(first);
  // With digits 5 and decimals 2, at most 3 digits may stand before the point.
  if (whole.size() > shape.digits - shape.decimals)
    return "\"" + text + "\" has more than " +
           std::to_string(shape.digits - shape.decimals) +
           " digits before the point";
  if (fraction.size() > shape.decimals) {
    // Extra places pass only when they are all zero: "1.500" with 2 decimals keeps "50".
    if (fraction.find_first_not_of('0', shape.decimals) != std::string::npos)
      return "\"" + text + "\" has more than " +
             std::to_string(shape.decimals) + " decimal places";
    fraction.resize(shape.decimals);
  }
  // Pads the fraction on the right and the whole part on the left to exactly shape.digits: "-1.5"
  // with shape 5/2 gives "00150", negative.
  fraction.append(shape.decimals - fraction.size(), '0');
  *digits = std::string(shape.digits - shape.decimals - whole.size(), '0') +
            whole + fraction;
  return "";
}

bool ShapeFits(DecimalShape shape, uint32_t capacity) {
  // The capacity is the field's digit nibbles for packed fields or its byte count for unpacked
  // ones.
  return shape.digits >= 1 && shape.decimals <= shape.digits &&
         shape.digits <= capacity;
}

}  // namespace

std::string DecodePacked(const uint8_t* bytes, uint32_t size,
                         DecimalShape shape) {
  // Two nibbles per byte, minus the sign: 3 bytes give 5 digit nibbles. The size 0 check on the
  // next line rejects the field before this value is used.
  const uint32_t nibbles = 2 * size - 1;  // digit nibbles; the last is the sign
  if (size == 0 || !ShapeFits(shape, nibbles)) return "";
  std::string digits;
  for (uint32_t i = 0; i < nibbles; ++i) {
    // Even indexes read a byte's high nibble, odd indexes its low nibble.
    uint8_t nibble = (i % 2 == 0) ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F;
    if (nibble > 9) return "";
    // Nibbles in front of the shape's digits must be zero: with 5 nibbles and 3 digits, the first
    // 2 must be 0.
    if (i < nibbles - shape.digits) {
      if (nibble != 0) return "";
    } else {
      digits += static_cast<char>('0' + nibble);
    }
  }
  uint8_t sign = bytes[size - 1] & 0x0F;
  if (sign != kSignPositive && sign != kSignNegative) return "";
  return FormatDigits(digits, shape.decimals, sign == kSignNegative);
}

std::string DecodeUnpacked(const uint8_t* bytes, uint32_t size,
                           DecimalShape shape) {
  // An unpacked field has no sign and one byte per digit, so its size must equal the digit count.
  if (shape.digits != size || !ShapeFits(shape, size)) return "";
  std::string digits(reinterpret_cast<const char*>(bytes), size);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return "";
  return FormatDigits(digits, shape.decimals, false);
}

std::string EncodePacked(const std::string& text, DecimalShape shape,
                         uint32_t size, uint8_t* out) {
  const uint32_t nibbles = 2 * size - 1;
  if (size == 0 || !ShapeFits(shape, nibbles))
    return "the field's digits do not fit its size";
  std::string digits;
  bool negative;
  std::string why = ParseDigits(text, shape, &digits, &negative);
  if (!why.empty()) return why;
  // Left-pads to one character per digit nibble, so i indexes digits and nibbles alike.
  digits.insert(0, nibbles - shape.digits, '0');
  // Cleared first because the loop only ORs nibbles in.
  memset(out, 0, size);
  for (uint32_t i = 0; i < nibbles; ++i) {
    uint8_t nibble = static_cast<uint8_t>(digits[i] - '0');
    out[i / 2] |= (i % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
  }
  // The loop's last index, 2*size-2, is even and fills a high nibble, so the last byte's low
  // nibble is still free for the sign.
  out[size - 1] |= negative ? kSignNegative : kSignPositive;
  return "";
}

std::string EncodeUnpacked(const std::string& text, DecimalShape shape,
                           uint32_t size, uint8_t* out) {
  if (shape.digits != size || !ShapeFits(shape, size))
    return "the field's digits do not match its size";
  std::string digits;
  bool negative;
  std::string why = ParseDigits(text, shape, &digits, &negative);
  if (!why.empty()) return why;
  // A negative zero such as "-0.00" is accepted; only a nonzero negative value is refused.
  if (negative && digits.find_first_not_of('0') != std::string::npos)
    return "\"" + text + "\" is negative; the field has no sign";
  // digits holds exactly size characters, because shape.digits equals size.
  memcpy(out, digits.data(), size);
  return "";
}
