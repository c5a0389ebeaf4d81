// The order of decimals written as text ("-12.50", "99999999999999.98"):
// by value, exactly, whatever their number of digits. A long decimal's
// exact digits column (sql_values.h) is declared with the collation
// "dos_decimal", so that WHERE, ORDER BY, MIN and MAX on it compare the
// values, not the characters, where its REAL column holds only the nearest
// double.
#ifndef Q9_SQLITE_DECIMAL_TEXT_ORDER_H_
#define Q9_SQLITE_DECIMAL_TEXT_ORDER_H_

#include <string_view>

#include "sqlite/sqlite_api.h"

namespace q9dos {

constexpr char kDecimalCollation[] = "dos_decimal";

// Negative, zero or positive as `a` orders before, with or after `b`.
// Texts that are no decimal order after every decimal, among themselves
// byte by byte.
int CompareDecimalTexts(std::string_view a, std::string_view b);

// Returns an SQLite result code.
int RegisterDecimalCollation(sqlite3* db);

}  // namespace q9dos

#endif  // Q9_SQLITE_DECIMAL_TEXT_ORDER_H_
