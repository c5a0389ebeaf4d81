// SQL names of a layout's columns, usable in SQL without quotes: the names
// the record library gives (layout/codec/column_lookup.h), so that a name the
// module shows finds the same column everywhere else.
//
// The column "NAME.FIRST" of a group member becomes NAME_FIRST, the element
// "MONTHLY[1]" MONTHLY_1, "SCORES[2,3]" SCORES_2_3 and "LINES[2].QTY"
// LINES_2_QTY: every character other than a letter, a digit or "_" becomes
// "_", brackets and the comma between indexes included, and a closing
// bracket is dropped. A name that would start with a digit gets a leading
// "_"; one that would hide the table's rowid (ROWID, OID, _ROWID_) gets a
// trailing "_"; a name already taken (compared without case, as SQL
// compares them) gets "_2", "_3", ... A name that is an SQL keyword is kept
// and needs quotes.
#ifndef Q9_SQLITE_COLUMN_NAMES_H_
#define Q9_SQLITE_COLUMN_NAMES_H_

#include <string>
#include <vector>

namespace q9dos {

// One SQL name for each of `columns`, in the same order.
std::vector<std::string> SqlColumnNames(const std::vector<std::string>& columns);

}  // namespace q9dos

#endif  // Q9_SQLITE_COLUMN_NAMES_H_
