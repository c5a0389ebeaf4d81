// dos_sum(), dos_total() and dos_avg(): sum(), total() and avg() that add
// decimals exactly.
//
// SQLite has no decimal type: a decimal with places comes to SQL as the
// REAL nearest to it (sql_values.h), and SQLite's own sum() adds REALs in
// binary, so the sum of a million balances in cents drifts off the cent
// (12248128500.7995 for 12248128500.80). These functions take each REAL
// as the shortest decimal that reads back as it (the digits SQLite shows
// for it: 5245.62) and add those decimals exactly; the result is the REAL
// nearest the exact total, so it shows as that total while it has at most
// 15 digits. A TEXT that is a decimal ("-1234567890123456789.25", what a
// long decimal's _DIGITS column holds; up to 38 digits) adds exactly too,
// and when all values are such texts or INTEGERs, dos_sum() gives the exact
// total as such a text. dos_avg() of exact values is the double nearest
// the exact average, rounded once. INTEGER values add as in SQLite, with the same
// "integer overflow" error for dos_sum(). A REAL that is no short decimal (more than 17
// digits, or beyond 1e17 units of its last place), and a total that outgrows 38 digits,
// are added in binary as SQLite adds them; an infinity makes the result that infinity.
// Both infinities have no sum: dos_sum() and dos_avg() give NULL (SQL has no NaN),
// dos_total(), which is never NULL (0.0 for no values), fails with an error. NULLs are
// skipped; the functions serve as window functions too.
//
// They sit beside SQLite's sum(), total() and avg(), which stay as they
// are on every connection.
#ifndef Q9_SQLITE_EXACT_SUMS_H_
#define Q9_SQLITE_EXACT_SUMS_H_

#include "sqlite/sqlite_api.h"

namespace q9dos {

// Returns an SQLite result code.
int RegisterExactSums(sqlite3* db);

}  // namespace q9dos

#endif  // Q9_SQLITE_EXACT_SUMS_H_
