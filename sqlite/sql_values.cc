#include "sqlite/sql_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "layout/decimal_text.h"
#include "layout/field_codec.h"
#include "layout/field_value.h"
#include "layout/hex_text.h"
#include "runtime/records/field_types.h"

namespace {

// Below this many units a decimal has at most 15 digits.
constexpr int64_t kRealExactUnits = 1000000000000000;
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14,
                                   1e15, 1e16, 1e17, 1e18};

bool IsString(const DescriptorField& field) {
  return field.elem_size > 0 &&
         (field.type == kTypeString || field.type == kTypeZString ||
          field.type == kTypeLString);
}

void ResultBlob(sqlite3_context* context, const uint8_t* bytes, uint32_t size) {
  sqlite3_result_blob(context, bytes, static_cast<int>(size), SQLITE_TRANSIENT);
}

void ResultDecimal(sqlite3_context* context, const DescriptorField& field,
                   const uint8_t* bytes) {
  const DecimalShape shape = DecimalShapeOf(field);
  int64_t units = 0;
  const bool fits = field.type == kTypePackedDecimal
                        ? DecodePackedUnits(bytes, field.elem_size, shape, &units)
                        : DecodeUnpackedUnits(bytes, field.elem_size, shape, &units);
  if (fits && shape.decimals == 0) {
    sqlite3_result_int64(context, units);
    return;
  }
  // Both operands are exact doubles, so the quotient is the double nearest
  // the decimal.
  if (fits && shape.decimals <= 18 && units < kRealExactUnits &&
      units > -kRealExactUnits) {
    sqlite3_result_double(context, static_cast<double>(units) /
                                       kPowersOfTen[shape.decimals]);
    return;
  }
  const std::string text = DecodeElement(field, bytes);
  if (IsHexValue(text)) {
    ResultBlob(context, bytes, field.elem_size);
    return;
  }
  // More digits than a REAL holds: the REAL nearest the decimal (strtod
  // rounds correctly), so that it orders as a number among the column's
  // values; its exact digits are in the column's digits column.
  sqlite3_result_double(context, strtod(text.c_str(), nullptr));
}

std::string HexOf(const void* bytes, int size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "hex:";
  const auto* b = static_cast<const uint8_t*>(bytes);
  for (int i = 0; i < size; ++i) {
    text += kDigits[b[i] >> 4];
    text += kDigits[b[i] & 15];
  }
  return text;
}

// An INTEGER into an integer field, without going through text.
std::string StoreInteger(IntegerShape shape, int64_t value, uint8_t* out) {
  int64_t low = 0, high;
  if (shape.is_signed) {
    high = static_cast<int64_t>((uint64_t{1} << (8 * shape.size - 1)) - 1);
    low = -high - 1;
  } else {
    high = static_cast<int64_t>((uint64_t{1} << (8 * shape.size)) - 1);
  }
  if (value < low || value > high)
    return "\"" + std::to_string(value) + "\" is outside " + std::to_string(low) +
           ".." + std::to_string(high);
  for (uint32_t i = 0; i < shape.size; ++i)
    out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  return "";
}

// The double of the fewest significant digits that read back as the
// single, rounded as printf rounds them ("0.025"), rather than the single's
// binary value widened (0.025000000372529). A scan does this for every
// row, so it uses the library's exact conversions, not printf's.
double ShownSingle(float value) {
  char text[64];
  uint32_t bits;
  memcpy(&bits, &value, 4);
  // The shortest digits that read back are those printf rounds to, except
  // where the singles below lie closer than those above (a significand of
  // all zeros): there the nearest digits of that length may not read back.
  if ((bits & 0x7FFFFFu) != 0 || (bits & 0x7F800000u) == 0) {
    char* end = std::to_chars(text, text + sizeof text - 1, value,
                              std::chars_format::scientific).ptr;
    *end = '\0';
    double shown;
    if (std::from_chars(text, end, shown).ec != std::errc()) shown = strtod(text, nullptr);
    return shown;
  }
  for (int digits = 1; digits <= 9; ++digits) {
    char* end = std::to_chars(text, text + sizeof text - 1, value,
                              std::chars_format::general, digits).ptr;
    *end = '\0';
    float back;
    if (std::from_chars(text, end, back).ec != std::errc()) back = strtof(text, nullptr);
    if (back != value) continue;
    double shown;
    if (std::from_chars(text, end, shown).ec != std::errc()) shown = strtod(text, nullptr);
    return shown;
  }
  return value;
}

// Whether every byte is printable ASCII (0x20..0x7E), tested eight at a
// time: a byte below 0x20 borrows into its top bit when 0x20 is taken from
// it, and one above 0x7E has its top bit set, or gets it when 1 is added.
bool AllPrintable(const uint8_t* bytes, size_t count) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kTops = 0x8080808080808080u;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    memcpy(&word, bytes + i, 8);
    const uint64_t below = (word - 0x20 * kOnes) & ~word & kTops;
    const uint64_t above = ((word + kOnes) | word) & kTops;
    if ((below | above) != 0) return false;
  }
  for (; i < count; ++i)
    if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
  return true;
}

// The count of `bytes` without the spaces that end them.
size_t WithoutTrailingSpaces(const uint8_t* bytes, size_t count) {
  constexpr uint64_t kSpaces = 0x2020202020202020u;
  while (count >= 8) {
    uint64_t word;
    memcpy(&word, bytes + count - 8, 8);
    if (word != kSpaces) break;
    count -= 8;
  }
  while (count > 0 && bytes[count - 1] == ' ') --count;
  return count;
}

// The text of a string element that is printable ASCII and does not read
// "hex:", where it stands among the element's bytes: what DecodeElement
// makes of it, without a copy. False for any other element, which
// DecodeElement decides.
bool PlainText(const DescriptorField& field, const uint8_t* bytes, const uint8_t** text,
               size_t* length) {
  const uint32_t size = field.elem_size;
  const uint8_t* chars = bytes;
  size_t count = size;
  size_t tail = size;  // where the bytes that must be zero start
  if (field.type == kTypeString) {
    count = WithoutTrailingSpaces(bytes, size);
  } else if (field.type == kTypeZString) {
    const void* zero = memchr(bytes, 0, size);
    if (zero == nullptr) return false;
    count = tail = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
  } else {  // an lstring: a count byte, then the characters
    count = bytes[0];
    if (count + 1 > size) return false;
    chars = bytes + 1;
    tail = count + 1;
  }
  for (size_t i = tail; i < size; ++i)
    if (bytes[i] != 0) return false;
  if (!AllPrintable(chars, count)) return false;
  if (count >= 4 && memcmp(chars, kHexPrefix, 4) == 0) return false;
  *text = chars;
  *length = count;
  return true;
}

// The fewest places after the point that read back as `value`, without an
// exponent ("11040", "0.05"), which is what a decimal field takes; a value
// that needs more than 17 places keeps the exponent form, which the field
// refuses.
std::string ShortestFixedText(double value) {
  char text[400];
  for (int places = 0; places <= 17; ++places) {
    snprintf(text, sizeof text, "%.*f", places, value);
    if (strtod(text, nullptr) == value) return text;
  }
  return ShortestDoubleText(value);
}

// An INTEGER or a REAL as a count of the decimal field's smallest unit,
// when it is exactly such a count and small enough to be sure of: the
// REAL the decimal with the fewest places that reads back as it.
bool DecimalUnits(const DescriptorField& field, sqlite3_value* value, int64_t* units) {
  const uint32_t decimals = DecimalShapeOf(field).decimals;
  if (decimals > 15) return false;
  const int64_t scale = static_cast<int64_t>(kPowersOfTen[decimals]);
  // A value whose units leave 64 bits has too many digits for any field
  // that takes units; the text path refuses it with the field's limits.
  if (sqlite3_value_type(value) == SQLITE_INTEGER) {
    const int64_t v = sqlite3_value_int64(value);
    if (v > kRealExactUnits || v < -kRealExactUnits) return false;
    return !__builtin_mul_overflow(v, scale, units);
  }
  if (sqlite3_value_type(value) != SQLITE_FLOAT) return false;
  const double v = sqlite3_value_double(value);
  for (uint32_t places = 0; places <= decimals; ++places) {
    const double scaled = std::nearbyint(v * kPowersOfTen[places]);
    if (!(std::fabs(scaled) < 1e15)) return false;
    if (scaled / kPowersOfTen[places] == v)
      return !__builtin_mul_overflow(static_cast<int64_t>(scaled),
                                     static_cast<int64_t>(kPowersOfTen[decimals - places]),
                                     units);
  }
  return false;
}

// A REAL with no fraction that an int64_t holds, as that integer.
bool IntegralReal(double value, int64_t* whole) {
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0) ||
      value != std::trunc(value))
    return false;
  *whole = static_cast<int64_t>(value);
  return true;
}

// A REAL as SQLite's own text of it ("100.0", "1.0e+20"): what an ordinary
// TEXT column stores for it.
std::string SqliteRealText(sqlite3_value* value) {
  sqlite3_value* copy = sqlite3_value_dup(value);
  const unsigned char* chars = copy != nullptr ? sqlite3_value_text(copy) : nullptr;
  std::string text = chars != nullptr ? reinterpret_cast<const char*>(chars)
                                      : ShortestDoubleText(sqlite3_value_double(value));
  sqlite3_value_free(copy);
  return text;
}

// A text that a string field takes as it is: printable ASCII that fits and
// does not read "hex:...".
bool FitsAsPlainText(const DescriptorField& field, const unsigned char* chars, int length) {
  const int room = static_cast<int>(field.type == kTypeString ? field.elem_size
                                                              : field.elem_size - 1);
  if (chars == nullptr || length > room) return false;
  if (length >= 4 && memcmp(chars, "hex:", 4) == 0) return false;
  for (int i = 0; i < length; ++i)
    if (chars[i] < 0x20 || chars[i] > 0x7E) return false;
  return true;
}

void StorePlainText(const DescriptorField& field, const unsigned char* chars,
                    uint32_t length, uint8_t* out) {
  if (field.type == kTypeString) {
    memset(out, ' ', field.elem_size);
    memcpy(out, chars, length);
  } else if (field.type == kTypeZString) {
    memset(out, 0, field.elem_size);
    memcpy(out, chars, length);
  } else {
    memset(out, 0, field.elem_size);
    out[0] = static_cast<uint8_t>(length);
    memcpy(out + 1, chars, length);
  }
}

// A REAL into a real field, as the field's text form stores the REAL's
// shortest text (the REAL itself, rounded to a single for a 4-byte field),
// without making the text. False, with nothing stored, for a value too
// large for a single (or a NaN), which the text form refuses with its
// message.
bool StoreReal(const DescriptorField& field, double value, uint8_t* out) {
  if (std::isnan(value)) return false;
  uint64_t bits;
  if (field.elem_size == 4) {
    constexpr double kSingleOverflow = 0x1.ffffffp127;  // rounds to infinity
    if (std::isfinite(value) && std::fabs(value) >= kSingleOverflow) return false;
    const float single = static_cast<float>(value);
    uint32_t single_bits;
    memcpy(&single_bits, &single, 4);
    bits = single_bits;
  } else {
    memcpy(&bits, &value, 8);
  }
  for (uint32_t i = 0; i < field.elem_size; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
  return true;
}

}  // namespace

const char* DeclaredSqlType(const DescriptorField& field) {
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) return "INTEGER";
  if (IsRealField(field)) return "REAL";
  if (IsString(field)) return "TEXT";
  if (IsDecimalField(field)) return DecimalShapeOf(field).decimals == 0 ? "INTEGER" : "NUMERIC";
  return "BLOB";
}

bool NeedsDigitsColumn(const DescriptorField& field) {
  if (!IsDecimalField(field)) return false;
  const DecimalShape shape = DecimalShapeOf(field);
  return shape.decimals > 0 && shape.digits > 15;
}

void ResultDecimalDigits(sqlite3_context* context, const DescriptorField& field,
                         const uint8_t* bytes) {
  const std::string text = DecodeElement(field, bytes);
  if (IsHexValue(text))
    ResultBlob(context, bytes, field.elem_size);
  else
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
}

void ResultElement(sqlite3_context* context, const DescriptorField& field,
                   const uint8_t* bytes) {
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) {
    sqlite3_result_int64(context, LoadInteger(shape, bytes));
  } else if (IsRealField(field)) {
    double value;
    if (field.elem_size == 4) {
      float single;
      memcpy(&single, bytes, 4);
      value = std::isfinite(single) ? ShownSingle(single) : single;
    } else {
      memcpy(&value, bytes, 8);
    }
    if (std::isnan(value))
      ResultBlob(context, bytes, field.elem_size);
    else
      sqlite3_result_double(context, value);
  } else if (IsDecimalField(field)) {
    ResultDecimal(context, field, bytes);
  } else if (IsString(field)) {
    const uint8_t* plain;
    size_t length;
    if (PlainText(field, bytes, &plain, &length)) {
      sqlite3_result_text(context, reinterpret_cast<const char*>(plain),
                          static_cast<int>(length), SQLITE_TRANSIENT);
      return;
    }
    const std::string text = DecodeElement(field, bytes);
    if (IsHexValue(text))
      ResultBlob(context, bytes, field.elem_size);
    else
      sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
  } else {
    ResultBlob(context, bytes, field.elem_size);
  }
}

std::string EncodeSqlValue(const DescriptorField& field, sqlite3_value* value,
                           uint8_t* out) {
  IntegerShape shape;
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_INTEGER && IntegerShapeOf(field, &shape))
    return StoreInteger(shape, sqlite3_value_int64(value), out);
  int64_t whole;
  if (type == SQLITE_FLOAT && IntegerShapeOf(field, &shape) &&
      IntegralReal(sqlite3_value_double(value), &whole))
    return StoreInteger(shape, whole, out);
  int64_t units;
  if (IsDecimalField(field) && DecimalUnits(field, value, &units))
    return field.type == kTypePackedDecimal
               ? EncodePackedUnits(units, DecimalShapeOf(field), field.elem_size, out,
                                   IsUnsignedPacked(field))
               : EncodeUnpackedUnits(units, DecimalShapeOf(field), field.elem_size, out);
  if (type == SQLITE_FLOAT && IsRealField(field) && StoreReal(field, sqlite3_value_double(value), out))
    return "";
  if (type == SQLITE_TEXT && IsString(field)) {
    const unsigned char* chars = sqlite3_value_text(value);
    const int length = sqlite3_value_bytes(value);
    if (FitsAsPlainText(field, chars, length)) {
      StorePlainText(field, chars, static_cast<uint32_t>(length), out);
      return "";
    }
  }
  std::string text;
  if (type == SQLITE_INTEGER) {
    text = std::to_string(sqlite3_value_int64(value));
  } else if (type == SQLITE_FLOAT) {
    if (IsDecimalField(field))
      text = ShortestFixedText(sqlite3_value_double(value));
    else if (IsString(field))
      text = SqliteRealText(value);
    else
      text = ShortestDoubleText(sqlite3_value_double(value));
  } else if (type == SQLITE_BLOB) {
    text = HexOf(sqlite3_value_blob(value), sqlite3_value_bytes(value));
  } else {
    const unsigned char* chars = sqlite3_value_text(value);
    text.assign(reinterpret_cast<const char*>(chars),
                static_cast<size_t>(sqlite3_value_bytes(value)));
  }
  return EncodeElement(field, text, out);
}
