/*
 * Converts between a record field's bytes and SQLite values, in both directions. For reading,
 * ResultElement picks the result by the field's kind: integers and reals go directly, decimals go
 * through ResultDecimal, and strings become text. Bytes that cannot be shown become a BLOB.
 * DeclaredSqlType gives the column type that matches these choices. NeedsDigitsColumn and
 * ResultDecimalDigits add an exact text for decimals too long for a REAL or for 64 bits. For
 * writing, SqlFieldInput wraps an SQLite value as a FieldInput for the row codec.
 */
#include "sqlite/sql_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "layout/base/hex_text.h"
#include "layout/codec/field_codec.h"
#include "layout/codec/field_value.h"
#include "layout/text/decimal_text.h"
#include "layout/text/plain_text.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// Below this many units a decimal has at most 15 digits.
constexpr int64_t kRealExactUnits = 1000000000000000;
// Indexed by the field's decimal places, 0 to 18; the `shape.decimals <= 18` test in ResultDecimal
// keeps the index in range.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                   1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                   1e14, 1e15, 1e16, 1e17, 1e18};

void ResultBlob(sqlite3_context* context, const uint8_t* bytes, uint32_t size) {
  sqlite3_result_blob(context, bytes, static_cast<int>(size), SQLITE_TRANSIENT);
}

// Tries the exact forms first: an INTEGER when there are no places, then a quotient when the units
// have at most 15 digits, and only then the decoded text. It returns false only when that text is
// a hex form, meaning the bytes hold no decimal.
bool ResultDecimal(sqlite3_context* context, const DescriptorField& field,
                   const uint8_t* bytes) {
  const DecimalShape shape = DecimalShapeOf(field);
  int64_t units = 0;
  // When the units cannot be decoded, `fits` is false and both fast paths are skipped for the text
  // path below.
  const bool fits = field.type == kTypePackedDecimal
                        ? DecodePackedUnits(bytes, field.elem_size, shape, &units)
                        : DecodeUnpackedUnits(bytes, field.elem_size, shape, &units);
  if (fits && shape.decimals == 0) {
    sqlite3_result_int64(context, units);
    return true;
  }
  // Both operands are exact doubles, so the quotient is the double nearest
  // the decimal.
  if (fits && shape.decimals <= 18 && units < kRealExactUnits &&
      units > -kRealExactUnits) {
    // For example, 1234567 units with 3 places gives 1234567 / 1e3 = 1234.567.
    sqlite3_result_double(context,
                          static_cast<double>(units) / kPowersOfTen[shape.decimals]);
    return true;
  }
  const std::string text = DecodeElement(field, bytes);
  if (IsHexValue(text)) return false;
  // A whole number of more than 18 digits that still fits 64 bits.
  if (shape.decimals == 0) {
    int64_t whole = 0;
    const char* end = text.data() + text.size();
    // The whole text must be consumed. A value beyond the int64 range fails here and falls through
    // to the double below.
    if (std::from_chars(text.data(), end, whole).ptr == end) {
      sqlite3_result_int64(context, whole);
      return true;
    }
  }
  // More digits than a REAL holds: the REAL nearest the decimal (strtod
  // rounds correctly), so that it orders as a number among the column's
  // values; its exact digits are in the column's digits column.
  sqlite3_result_double(context, strtod(text.c_str(), nullptr));
  return true;
}

// A REAL as SQLite's own text of it ("100.0", "1.0e+20"): what an ordinary
// TEXT column stores for it.
std::string SqliteRealText(sqlite3_value* value) {
  // The text is taken from a copy so that the caller's value is not converted in place. When the
  // copy or its text is null, the shortest double text is used instead.
  sqlite3_value* copy = sqlite3_value_dup(value);
  const unsigned char* chars = copy != nullptr ? sqlite3_value_text(copy) : nullptr;
  std::string text = chars != nullptr ? reinterpret_cast<const char*>(chars)
                                      : ShortestDoubleText(sqlite3_value_double(value));
  sqlite3_value_free(copy);
  return text;
}

}  // namespace

// Raw bytes are tested before strings, so a string marked raw is declared BLOB rather than TEXT.
const char* DeclaredSqlType(const DescriptorField& field) {
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) return "INTEGER";
  if (IsRealField(field)) return "REAL";
  if (IsRawBytes(field)) return "BLOB";
  if (IsStringField(field)) return "TEXT";
  if (IsDecimalField(field))
    return DecimalShapeOf(field).decimals == 0 ? "INTEGER" : "NUMERIC";
  return "BLOB";
}

bool NeedsDigitsColumn(const DescriptorField& field) {
  if (!IsDecimalField(field)) return false;
  const DecimalShape shape = DecimalShapeOf(field);
  // With places, 15 digits is the most a double keeps exactly. Without places, any 18 digits fit
  // 64 bits. For example, 17 whole digits with 2 places makes 19 digits, which is over 15, so the
  // result is true.
  return shape.decimals > 0 ? shape.digits > 15 : shape.digits > 18;
}

bool ResultDecimalDigits(sqlite3_context* context, const DescriptorField& field,
                         const uint8_t* bytes) {
  const std::string text = DecodeElement(field, bytes);
  if (IsHexValue(text)) return false;
  sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  return true;
}

bool ResultElement(sqlite3_context* context, const DescriptorField& field,
                   const uint8_t* bytes, const TextEncoding* encoding) {
  IntegerShape shape;
  if (IntegerShapeOf(field, &shape)) {
    sqlite3_result_int64(context, LoadInteger(shape, bytes));
  } else if (IsRealField(field)) {
    double value;
    if (field.elem_size == 4) {
      float single;
      memcpy(&single, bytes, 4);
      // Finite singles go through ShownSingle. Infinities are kept as they are.
      value = std::isfinite(single) ? ShownSingle(single) : single;
    } else {
      memcpy(&value, bytes, 8);
    }
    // SQLite has no NaN, so the field's own 4 or 8 bytes are returned as a BLOB.
    if (std::isnan(value))
      ResultBlob(context, bytes, field.elem_size);
    else
      sqlite3_result_double(context, value);
  } else if (IsDecimalField(field)) {
    return ResultDecimal(context, field, bytes);
  } else if (IsStringField(field) && !IsRawBytes(field)) {
    const uint8_t* plain;
    size_t length;
    // When the text can be taken directly from the bytes, no decoding or code page conversion is
    // done.
    if (PlainStringText(field, bytes, &plain, &length)) {
      sqlite3_result_text(context, reinterpret_cast<const char*>(plain),
                          static_cast<int>(length), SQLITE_TRANSIENT);
      return true;
    }
    const std::string text = DecodeElement(field, bytes, encoding);
    // A hex form means the string cannot be shown as text, so the original bytes are returned
    // instead.
    if (IsHexValue(text))
      ResultBlob(context, bytes, field.elem_size);
    else
      sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
  } else {
    ResultBlob(context, bytes, field.elem_size);
  }
  return true;
}

FieldInput SqlFieldInput(const DescriptorField& field, sqlite3_value* value,
                         std::string* storage) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      return FieldInput::Integer(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
      // A REAL goes into a string field as SQLite's own text of it, which is stored in *storage
      // and used to build the Text input.
      if (!IsStringField(field)) return FieldInput::Real(sqlite3_value_double(value));
      *storage = SqliteRealText(value);
      return FieldInput::Text(*storage);
    case SQLITE_BLOB: {
      const void* bytes = sqlite3_value_blob(value);
      return FieldInput::Bytes(bytes, static_cast<size_t>(sqlite3_value_bytes(value)));
    }
    default: {
      const unsigned char* chars = sqlite3_value_text(value);
      const auto length = static_cast<size_t>(sqlite3_value_bytes(value));
      // Covers TEXT. A null text pointer gives an empty text of length 0.
      return FieldInput::Text({reinterpret_cast<const char*>(chars), chars ? length : 0});
    }
  }
}

}  // namespace q9dos
