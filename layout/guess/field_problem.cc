/*
 * Checks one element of a described field against its type and words the first problem it finds.
 * FieldElementProblem switches on the field type to one helper per kind. Each helper first asks
 * the codec's own test or decoding, and only when that rejects the bytes does it walk them to name
 * the offending byte or nibble. FieldMayHoldProblems repeats the same switch, so a caller can skip
 * fields that no bytes can fail. All text checks share TextProblem: without an encoding it takes
 * only printable ASCII, and with one it leaves high bytes to the encoding's conversion.
 */
#include "layout/guess/field_problem.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "layout/base/hex_text.h"
#include "layout/codec/field_codec.h"
#include "layout/codec/field_value.h"
#include "layout/text/date_time_text.h"
#include "layout/text/decimal_text.h"
#include "layout/text/plain_text.h"
#include "layout/text/text_encoding.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

std::string ByteText(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string NibbleText(unsigned nibble) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%X", nibble);
  return text;
}

bool IsSign(unsigned nibble) { return nibble >= 0xA; }

std::string PackedProblem(const DescriptorField& field, const uint8_t* bytes) {
  const uint32_t size = field.elem_size;
  const DecimalShape shape = DecimalShapeOf(field);
  if (IsPackedDecimal(bytes, size, shape)) return "";
  const uint32_t nibbles = size * 2;
  // Spare leading nibbles are those beyond the digits and the sign. For example, 3 bytes give 6
  // nibbles, 5 of them before the sign, so a 4-digit shape leaves 1 spare that must be 0. The
  // comparison keeps the unsigned subtraction from wrapping when the digits fill every nibble.
  const uint32_t spare = nibbles - 1 > shape.digits ? nibbles - 1 - shape.digits : 0;
  for (uint32_t n = 0; n + 1 < nibbles; ++n) {
    // An even n is the high nibble of byte n/2 and an odd n the low one. The loop stops before the
    // last nibble, which is the sign.
    const unsigned nibble = n % 2 == 0 ? bytes[n / 2] >> 4 : bytes[n / 2] & 0xF;
    if (n < spare && nibble != 0)
      return "spare leading nibble is " + NibbleText(nibble) + ", not 0";
    // Digits are numbered from 1 after the spares: with 1 spare, n = 3 is digit 3.
    if (nibble > 9)
      return "nibble " + NibbleText(nibble) + " at digit " +
             std::to_string(n - spare + 1) + " is not a digit";
  }
  const unsigned sign = bytes[size - 1] & 0xF;
  if (!IsSign(sign)) return "sign nibble " + NibbleText(sign) + " is not a sign";
  // Every nibble looked right, yet the codec still refused the bytes, so the message falls back to
  // naming the shape.
  return "not a packed decimal of " + std::to_string(shape.digits) + " digits";
}

std::string UnpackedProblem(const DescriptorField& field, const uint8_t* bytes) {
  const uint32_t size = field.elem_size;
  if (IsUnpackedDecimal(bytes, size, DecimalShapeOf(field))) return "";
  bool blank = true;
  // An all-blank field is caught before the digit scan, so it gets its own message rather than one
  // about byte 0x20 at offset 0.
  for (uint32_t i = 0; i < size; ++i) blank = blank && bytes[i] == ' ';
  if (blank) return "all blanks, no digits";
  for (uint32_t i = 0; i < size; ++i)
    if (bytes[i] < '0' || bytes[i] > '9')
      return "byte " + ByteText(bytes[i]) + " at offset " + std::to_string(i) +
             " is not a digit";
  return "not an unpacked decimal of " + std::to_string(DecimalShapeOf(field).digits) +
         " digits";
}

std::string RealProblem(const uint8_t* bytes, uint32_t size, bool allow_nonfinite) {
  const double value = LoadReal(bytes, size);
  // With non-finite values allowed, every bit pattern is a value.
  if (allow_nonfinite) return "";
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "infinity" : "-infinity";
  return "";
}

bool IsControl(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// The first byte of the text at `offset` (within the field) that is not
// printable in the code page, or "".
std::string TextProblem(const uint8_t* text, uint32_t length, uint32_t offset,
                        const TextEncoding* encoding) {
  // Without an encoding, text that is all printable needs no byte-by-byte scan.
  if (encoding == nullptr && AllPrintable(text, length)) return "";
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t byte = text[i];
    // A byte passes when it is no control byte and is either ASCII or has an encoding to judge it
    // below.
    if (!IsControl(byte) && (byte <= 0x7E || encoding != nullptr)) continue;
    const std::string where = " at offset " + std::to_string(offset + i);
    if (IsControl(byte)) return "control byte " + ByteText(byte) + where;
    return "byte " + ByteText(byte) + where + " is not ASCII (see --encoding)";
  }
  if (encoding == nullptr) return "";
  std::string utf8;
  // With an encoding, the whole text must also convert to UTF-8.
  if (!encoding->ToUtf8(reinterpret_cast<const char*>(text), length, &utf8))
    return "text is not in " + encoding->Description();
  return "";
}

std::string TrailingZerosProblem(const uint8_t* bytes, uint32_t from, uint32_t size,
                                 const char* after) {
  // `from` is the first byte after the text; every byte from there to the field's end must be 0.
  for (uint32_t i = from; i < size; ++i)
    if (bytes[i] != 0)
      return "byte " + ByteText(bytes[i]) + " at offset " + std::to_string(i) +
             " after the " + after + " is not 0";
  return "";
}

std::string StringProblem(const DescriptorField& field, const uint8_t* bytes,
                          const TextEncoding* encoding) {
  const uint32_t size = field.elem_size;
  // A field of no bytes has nothing to check.
  if (size == 0) return "";
  std::string problem;
  if (field.type == kTypeString) {
    problem = TextProblem(bytes, size, 0, encoding);
  } else if (field.type == kTypeZString) {
    const void* zero = std::memchr(bytes, 0, size);
    if (zero == nullptr) return "no terminating zero";
    // The length is the index of the first zero byte: text before it, only zeros from it on.
    const uint32_t length =
        static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - bytes);
    problem = TextProblem(bytes, length, 0, encoding);
    if (problem.empty())
      problem = TrailingZerosProblem(bytes, length, size, "terminating zero");
  } else {
    // The first byte is the length, and the text fills bytes 1..length. For a 10-byte field a
    // length of 9 fits and 10 does not. Passing offset 1 below keeps reported offsets relative to
    // the field.
    const uint32_t length = bytes[0];
    if (length + 1 > size)
      return "length byte " + std::to_string(length) + " is beyond the field's " +
             std::to_string(size - 1) + " characters";
    problem = TextProblem(bytes + 1, length, 1, encoding);
    if (problem.empty()) problem = TrailingZerosProblem(bytes, length + 1, size, "text");
  }
  if (!problem.empty()) return problem;
  // Printable ASCII in its type's form is a value: the codec shows it as
  // text, or as hex when it reads "hex:...", which is then a value too.
  if (encoding == nullptr) return "";
  // What the codec still shows as hex: a character the code page gives to
  // a control code. A text that itself reads "hex:..." is a value.
  const std::string text = DecodeElement(field, bytes, encoding);
  // The raw bytes, past the length byte of an LSTRING, begin with the hex prefix, so the "hex:"
  // reading is the text itself and not the codec's fallback.
  const bool literal_hex =
      IsHexValue(DecodeElement(field, bytes, nullptr)) && size >= 4 &&
      std::memcmp(bytes + (field.type == kTypeLString ? 1 : 0), kHexPrefix, 4) == 0;
  if (IsHexValue(text) && !literal_hex) return "text holds a control character";
  return "";
}

}  // namespace

bool FieldMayHoldProblems(const DescriptorField& field,
                          const FieldCheckSettings& settings) {
  // Raw bytes hold any value whatever the type says.
  if (IsRawBytes(field)) return false;
  DateTimeCounting counting;
  switch (field.type) {
    case kTypePackedDecimal:
    case kTypeUnpackedDecimal:
      return true;
    case kTypeReal4:
    case kTypeReal8:
      return !settings.allow_nonfinite;
    case kTypeString:
    case kTypeZString:
    case kTypeLString:
      return field.elem_size > 0;
    case kTypeDate:
    case kTypeTime:
      // A date or time is checked only when the field has a counting.
      return DateTimeCountingOf(field, &counting);
    default:
      return false;
  }
}

std::string FieldElementProblem(const DescriptorField& field, const uint8_t* bytes,
                                const FieldCheckSettings& settings) {
  if (IsRawBytes(field)) return "";
  switch (field.type) {
    case kTypePackedDecimal:
      return PackedProblem(field, bytes);
    case kTypeUnpackedDecimal:
      return UnpackedProblem(field, bytes);
    case kTypeReal4:
    case kTypeReal8:
      // The real's width comes from its type, not from elem_size.
      return RealProblem(bytes, field.type == kTypeReal4 ? 4 : 8,
                         settings.allow_nonfinite);
    case kTypeString:
    case kTypeZString:
    case kTypeLString:
      return StringProblem(field, bytes, settings.encoding);
    case kTypeDate:
    case kTypeTime: {
      DateTimeCounting counting;
      // A counted date or time that decodes only to hex holds a count that gives no date or time.
      if (DateTimeCountingOf(field, &counting) &&
          IsHexValue(DecodeElement(field, bytes, settings.encoding)))
        return std::string("count is no ") + (field.type == kTypeDate ? "date" : "time");
      return "";
    }
    default:
      return "";
  }
}

}  // namespace q9dos
