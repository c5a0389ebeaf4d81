// The values of a record's columns in SQL, and SQL values written back.
//
// Types follow the values:
//   byte short ushort long ulong date time     INTEGER
//   real4 real8                                REAL (a NaN, which SQL has
//                                              not, is a BLOB of its bytes)
//   string zstring lstring                     TEXT, as q9dos shows it (in
//                                              the table's encoding= when
//                                              one is given)
//   bytes (a string marked raw)                BLOB of the bytes
//   packed-decimal unpacked-decimal            INTEGER when the field has
//       no decimal places and the value fits 64 bits; else REAL, the REAL
//       nearest the decimal: with at most 15 digits SQLite shows and reads
//       it back as exactly that decimal, and it compares as the decimal
//       does. A field that may hold more (places and over 15 digits, or
//       over 18 digits without places) also has a hidden TEXT column of its
//       exact digits (NeedsDigitsColumn), which compares and sorts by value
//       (decimal_text_order.h) and which dos_sum() adds exactly
//   anything a type cannot show, and every other type   BLOB of the bytes
//   a decimal whose bytes hold none            the caller's (an error naming
//                                              the record and field, or NULL)
//
// Writing takes INTEGER, REAL, TEXT (in the forms q9dos imports, "hex:..."
// among them) and BLOB (exactly the element's bytes), through the record
// library's row codec (layout/codec/row_codec.h), as import and the C library do. A REAL
// goes into a decimal as the shortest decimal that reads back as it, so 0.1 + 0.2 is
// refused by a field of two places rather than rounded; into an integer
// field as its integer when it has no fraction (100.0 is 100); into a text
// field as SQLite's own text of it, what an ordinary TEXT column stores
// ("100.0"). A decimal with more digits than its field holds is refused,
// never wrapped. NULL leaves the bytes that a cleared record has.
#ifndef Q9_SQLITE_SQL_VALUES_H_
#define Q9_SQLITE_SQL_VALUES_H_

#include <cstdint>
#include <string>

#include "layout/codec/field_input.h"
#include "runtime/records/descriptor_walker.h"
#include "sqlite/sqlite_api.h"

namespace q9dos {

// The declared SQL type of a column of this field.
const char* DeclaredSqlType(const DescriptorField& field);

// Sets the result of `context` to the element at `bytes` (text of a string
// field converted from `encoding`'s code page when one is given); false,
// setting none, when the bytes hold no value of a decimal field (a bad
// digit or sign), which the caller reports or makes NULL.
bool ResultElement(sqlite3_context* context, const DescriptorField& field,
                   const uint8_t* bytes, const TextEncoding* encoding = nullptr);

// Whether a column of this field also has a hidden TEXT column with its
// exact digits: a decimal with places that may have more than 15 digits,
// more than a REAL holds, or one without places that may not fit 64 bits.
bool NeedsDigitsColumn(const DescriptorField& field);
// Sets the result of `context` to the decimal at `bytes` as its exact
// digits ("12345678901234.5678"); false, as ResultElement, when they hold
// none.
bool ResultDecimalDigits(sqlite3_context* context, const DescriptorField& field,
                         const uint8_t* bytes);

// A non-NULL `value` as a value to write into `field` (field_input.h): a
// REAL for a text field as SQLite's own text of it, which an ordinary TEXT
// column stores, kept in `storage`.
FieldInput SqlFieldInput(const DescriptorField& field, sqlite3_value* value,
                         std::string* storage);

}  // namespace q9dos

#endif  // Q9_SQLITE_SQL_VALUES_H_
