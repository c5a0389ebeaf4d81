// Finding a column by the name a person or another program gives it.
//
// A column has two spellings: its layout name ("NAME.FIRST", "MONTHLY[1]",
// "LINES[2].QTY"), which export writes, and its SQL name ("NAME_FIRST",
// "MONTHLY_1", "LINES_2_QTY"), which the SQL module writes: every character
// other than a letter, a digit or "_" becomes "_" and a closing bracket is
// dropped; a name that would start with a digit gets a leading "_", one
// that would hide a table's rowid (ROWID, OID, _ROWID_) a trailing "_", and
// one already taken (compared without case) "_2", "_3", ...
//
// A name is looked up as the layout name, then as the SQL name, then as
// either without regard to case; a name that fits two columns at that last
// step is refused rather than given to one of them.
#ifndef Q9_LAYOUT_CODEC_COLUMN_LOOKUP_H_
#define Q9_LAYOUT_CODEC_COLUMN_LOOKUP_H_

#include <cstddef>
#include <string>
#include <vector>

#include "layout/codec/record_layout.h"

namespace q9dos {

// The SQL name of each of `columns` (layout names), in the same order.
std::vector<std::string> SqlColumnNamesOf(const std::vector<std::string>& columns);

// True when `a` and `b` are equal without regard to ASCII case.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// The index of the column of `columns` that `name` names, or -1;
// `sql_names` are their SQL names. Throws RecordError when `name` fits more
// than one column only without regard to case.
int LookUpColumn(const std::vector<Column>& columns,
                 const std::vector<std::string>& sql_names, const std::string& name);

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_COLUMN_LOOKUP_H_
