// The columns that --columns names, in the order given. A name is a column
// (as RecordLayout::FindColumn takes it: "NAME.FIRST", "name_first"), or a
// group or dimensioned field standing for every column below it ("NAME"
// gives NAME.FIRST and NAME.LAST, "MONTHLY" MONTHLY[1], MONTHLY[2] ...).
#ifndef Q9_TOOLS_Q9DOS_COLUMN_SELECTION_H_
#define Q9_TOOLS_Q9DOS_COLUMN_SELECTION_H_

#include <cstddef>
#include <string>
#include <vector>

#include "layout/codec/record_layout.h"

namespace q9dos {

// Indexes into layout.Columns(); `names` empty gives `all`. Throws
// UsageError on a name that names nothing, suggesting a near one.
std::vector<size_t> SelectColumns(const RecordLayout& layout,
                                  const std::vector<std::string>& names,
                                  const std::vector<size_t>& all);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_COLUMN_SELECTION_H_
