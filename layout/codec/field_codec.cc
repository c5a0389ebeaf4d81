/*
 * Converts one element of a field between its stored bytes and the text form the layout tools use.
 * DecodeElement and EncodeElement test the field in the same order: raw bytes, a date or time with
 * a counting, integers, reals of their fixed size, strings, then packed and unpacked decimals.
 * Anything else falls back to hex, so the bytes can always be written back from the text. String
 * text passes through the optional TextEncoding, and without one it must be printable ASCII. Each
 * encoder returns "" on success or a message that names the refused text.
 */
#include "layout/codec/field_codec.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/driver_services.h"
#include "layout/base/hex_text.h"
#include "layout/codec/field_value.h"
#include "layout/text/date_time_text.h"
#include "layout/text/decimal_text.h"
#include "layout/text/plain_text.h"
#include "layout/text/text_encoding.h"
#include "runtime/records/byte_coding.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// Builds the value from the last byte down, so bytes[0] is the least significant: {0x34, 0x12}
// with size 2 gives 0x1234.
uint64_t LoadLittleEndian(const uint8_t* bytes, uint32_t size) {
  uint64_t value = 0;
  for (uint32_t i = size; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

void StoreLittleEndian(uint8_t* out, uint32_t size, uint64_t value) {
  for (uint32_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string DecodeInteger(IntegerShape shape, const uint8_t* bytes) {
  return std::to_string(LoadInteger(shape, bytes));
}

std::string EncodeInteger(IntegerShape shape, const std::string& text, uint8_t* out) {
  char* end = nullptr;
  errno = 0;
  // Requires a digit at index 0, or at index 1 after one sign, because strtoll alone would skip
  // leading blanks; for "-" the index reaches the string's terminating zero, which is no digit.
  bool digits_follow =
      !text.empty() &&
      isdigit(static_cast<unsigned char>(text[text[0] == '-' || text[0] == '+']));
  int64_t low, high;
  if (shape.is_signed) {
    // The range follows from the byte width: a signed 2-byte shape gives -32768..32767, and an
    // unsigned 4-byte one gives 0..4294967295.
    high = static_cast<int64_t>((uint64_t{1} << (8 * shape.size - 1)) - 1);
    low = -high - 1;
  } else {
    low = 0;
    high = static_cast<int64_t>((uint64_t{1} << (8 * shape.size)) - 1);
  }
  if (!digits_follow) return "\"" + text + "\" is not an integer";
  long long value = strtoll(text.c_str(), &end, 10);
  // Any trailing character, as in "12a", refuses the whole text rather than storing 12.
  if (*end != 0) return "\"" + text + "\" is not an integer";
  // ERANGE catches digits beyond long long before the field's own range is checked.
  if (errno == ERANGE || value < low || value > high)
    return "\"" + text + "\" is outside " + std::to_string(low) + ".." +
           std::to_string(high);
  StoreLittleEndian(out, shape.size, static_cast<uint64_t>(value));
  return "";
}

// The shortest text that reads back as the same number.
std::string ShortestText(double value, bool single) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    snprintf(text, sizeof text, "%.*g", digits, value);
    double back = strtod(text, nullptr);
    // A single is compared after narrowing, so 0.1f, widened to 0.10000000149..., stops at "0.1"
    // because that text narrows back to the same float.
    if (single ? static_cast<float>(back) == static_cast<float>(value) : back == value)
      break;
  }
  return text;
}

std::string DecodeReal(const uint8_t* bytes, uint32_t size) {
  if (size == 4) {
    uint32_t bits = LoadU32(bytes);
    float value;
    memcpy(&value, &bits, 4);
    // A NaN goes out as hex, which EncodeElement reads back to the same bits.
    if (std::isnan(value)) return HexValue(bytes, size);
    return ShortestText(static_cast<double>(value), /*single=*/true);
  }
  uint64_t bits = LoadLittleEndian(bytes, 8);
  double value;
  memcpy(&value, &bits, 8);
  if (std::isnan(value)) return HexValue(bytes, size);
  return ShortestText(value, /*single=*/false);
}

std::string EncodeReal(const std::string& text, uint32_t size, uint8_t* out) {
  char* end = nullptr;
  double value = strtod(text.c_str(), &end);
  // strtod would skip leading blanks and would read "nan", so both are refused here; "inf" and
  // "-inf" pass and store infinities.
  if (text.empty() || *end != 0 || std::isnan(value) ||
      isspace(static_cast<unsigned char>(text[0])))
    return "\"" + text + "\" is not a number";
  if (size == 4) {
    // Values from here on round to infinity as a single.
    constexpr double kSingleOverflow = 0x1.ffffffp127;
    if (std::isfinite(value) && std::fabs(value) >= kSingleOverflow)
      return "\"" + text + "\" is too large for a 4-byte real";
    float single = static_cast<float>(value);
    uint32_t bits;
    memcpy(&bits, &single, 4);
    StoreU32(out, bits);
  } else {
    uint64_t bits;
    memcpy(&bits, &value, 8);
    StoreLittleEndian(out, 8, bits);
  }
  return "";
}

// A byte that is no character in any code page a file's text may be in.
bool HasControlByte(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A control character in UTF-8 text: C0, DEL or C1 (U+0080..U+009F, which
// some code pages give their undefined bytes).
bool HasControlCharacter(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // 0xC2 followed by 0x80..0x9F is the two-byte UTF-8 form of U+0080..U+009F.
    if (c == 0xC2 && i + 1 < utf8.size() &&
        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

bool AllZero(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// The text of a string element, or "" with *ok false when it must be hex.
std::string StringText(const DescriptorField& field, const uint8_t* bytes,
                       const TextEncoding* encoding, bool* ok) {
  if (encoding == nullptr) {
    const uint8_t* plain;
    size_t plain_length;
    *ok = PlainStringText(field, bytes, &plain, &plain_length);
    return *ok ? std::string(reinterpret_cast<const char*>(plain), plain_length) : "";
  }
  const uint8_t type = field.type;
  const uint32_t size = field.elem_size;
  const char* chars = reinterpret_cast<const char*>(bytes);
  size_t length = 0;
  *ok = false;
  if (type == kTypeString) {
    length = size;
    while (length > 0 && bytes[length - 1] == ' ') --length;
  } else if (type == kTypeZString) {
    const void* zero = memchr(bytes, 0, size);
    if (zero == nullptr) return "";
    length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
    // The bytes after the terminator must be zero, or decoding would drop them and encoding would
    // not give them back.
    if (!AllZero(bytes + length, size - length)) return "";
  } else {  // kTypeLString
    length = bytes[0];
    // The length byte plus its text must fit, and the rest must be zero: size 5 with {3, 'a', 'b',
    // 'c', 0} gives "abc", while a length byte of 5 fails because 6 > 5.
    if (length + 1 > size || !AllZero(bytes + 1 + length, size - 1 - length)) return "";
    chars += 1;
  }
  std::string text(chars, length);
  if (encoding != nullptr) {
    std::string utf8;
    // Control bytes are checked before conversion and control characters after it, since a code
    // page may map an undefined byte to a C1 character.
    if (HasControlByte(text) || !encoding->ToUtf8(text.data(), text.size(), &utf8) ||
        HasControlCharacter(utf8))
      return "";
    text = std::move(utf8);
  }
  // Text that itself reads "hex:..." would be parsed as hex on the way back, so the element goes
  // out as hex instead.
  if (IsHexValue(text)) return "";
  *ok = true;
  return text;
}

// The bytes of `text` in the encoding's code page. Returns "" or why the
// text has none.
std::string CodePageBytes(const std::string& text, const TextEncoding& encoding,
                          std::string* bytes) {
  const std::string control = "text with a control character (write it as hex:...)";
  // Checks the UTF-8 first and then the converted bytes, so neither form lets a control byte into
  // the field.
  if (HasControlCharacter(text)) return control;
  std::string why = encoding.FromUtf8(text, bytes);
  if (!why.empty()) return why;
  return HasControlByte(*bytes) ? control : "";
}

std::string EncodeString(uint8_t type, const std::string& utf8, uint32_t size,
                         uint8_t* out, const TextEncoding* encoding) {
  // ZSTRING needs one byte for its terminating zero and LSTRING one for its length byte, so a
  // size-10 field holds 10 STRING bytes but 9 of the others.
  const uint32_t room = type == kTypeString ? size : size - 1;
  std::string text = utf8;
  if (encoding != nullptr) {
    std::string why = CodePageBytes(utf8, *encoding, &text);
    if (!why.empty()) return why;
    // This limit counts bytes of the code page, not of the UTF-8 text.
    if (text.size() > room)
      return "\"" + utf8 + "\" takes " + std::to_string(text.size()) + " bytes in " +
             encoding->Description() + ", more than the " + std::to_string(room) +
             " the field holds";
  }
  if (text.size() > room)
    return "\"" + text + "\" is longer than " + std::to_string(room) + " characters";
  if (encoding == nullptr &&
      !AllPrintable(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
    return "text with a character outside printable ASCII (write it as hex:..., or give"
           " the file's code page: --encoding in q9dos, encoding= in SQL and Python,"
           " q9dos_layout_set_encoding in C)";
  // Filling first leaves the rest of the element as blanks or zeros, the forms StringText accepts
  // on the way back.
  if (type == kTypeString) {
    memset(out, ' ', size);
    memcpy(out, text.data(), text.size());
  } else if (type == kTypeZString) {
    memset(out, 0, size);
    memcpy(out, text.data(), text.size());
  } else {
    memset(out, 0, size);
    out[0] = static_cast<uint8_t>(text.size());
    memcpy(out + 1, text.data(), text.size());
  }
  return "";
}

bool IsRealType(uint8_t type) { return type == kTypeReal4 || type == kTypeReal8; }

}  // namespace

bool IsJsonNumber(const DescriptorField& field, const std::string& text) {
  DateTimeCounting counting;
  // Hex text and ISO date or time text go into JSON as strings even on numeric fields.
  if (IsHexValue(text) || DateTimeCountingOf(field, &counting)) return false;
  // Infinities decode as "inf", which JSON has no number for; a NaN already decodes as hex.
  if (IsRealType(field.type)) return text != "inf" && text != "-inf";
  // Decimals give false here, so their text goes into JSON as a string.
  return IsIntegerType(field.type);
}

std::string DecodeElement(const DescriptorField& field, const uint8_t* bytes,
                          const TextEncoding* encoding) {
  const uint32_t size = field.elem_size;
  // Raw bytes are tested first because they share kTypeString with ordinary strings.
  if (IsRawBytes(field)) return HexValue(bytes, size);
  DateTimeCounting counting;
  // This comes before IntegerShapeOf, which would otherwise take DATE and TIME as 4-byte signed
  // integers; a count that DateTimeText cannot render goes out as hex.
  if (DateTimeCountingOf(field, &counting)) {
    std::string text;
    if (DateTimeText(counting, static_cast<int32_t>(LoadU32(bytes)), &text)) return text;
    return HexValue(bytes, size);
  }
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) return DecodeInteger(shape, bytes);
  // A real whose size differs from its type's fixed size ends in hex.
  if (IsRealType(field.type) && size == FindTypeSizeRule(field.type)->fixed_size)
    return DecodeReal(bytes, size);
  if (size > 0 && IsStringType(field.type)) {
    bool ok;
    std::string text = StringText(field, bytes, encoding, &ok);
    if (ok) return text;
  }
  if (field.type == kTypePackedDecimal || field.type == kTypeUnpackedDecimal) {
    std::string text = field.type == kTypePackedDecimal
                           ? DecodePacked(bytes, size, DecimalShapeOf(field))
                           : DecodeUnpacked(bytes, size, DecimalShapeOf(field));
    // An empty result means the bytes are no valid decimal.
    if (!text.empty()) return text;
  }
  return HexValue(bytes, size);
}

std::string EncodeElement(const DescriptorField& field, const std::string& text,
                          uint8_t* out, const TextEncoding* encoding) {
  const uint32_t size = field.elem_size;
  // "hex:..." is accepted for every field type, and it is the only form a raw-bytes field takes.
  if (IsHexValue(text)) return ParseHexValue(text, size, out);
  if (IsRawBytes(field))
    return "a " + DescribeFieldType(field) + " field takes only hex:... values";
  DateTimeCounting counting;
  if (DateTimeCountingOf(field, &counting)) {
    int32_t count;
    std::string why = DateTimeCount(counting, text, &count);
    // The element is written only when the text was accepted.
    if (why.empty()) StoreU32(out, static_cast<uint32_t>(count));
    return why;
  }
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) return EncodeInteger(shape, text, out);
  if (IsRealType(field.type) && size == FindTypeSizeRule(field.type)->fixed_size)
    return EncodeReal(text, size, out);
  if (size > 0 && IsStringType(field.type))
    return EncodeString(field.type, text, size, out, encoding);
  if (field.type == kTypePackedDecimal)
    return EncodePacked(text, DecimalShapeOf(field), size, out, IsUnsignedPacked(field));
  if (field.type == kTypeUnpackedDecimal)
    return EncodeUnpacked(text, DecimalShapeOf(field), size, out);
  return "a " + std::string(drv_GetTypeName(field.type)) +
         " field takes only hex:... values";
}

}  // namespace q9dos
