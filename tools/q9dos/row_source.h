// Reading import rows from CSV (a header line of column names, then one
// row a record) or JSON lines (one object a record, keys are column
// names), each row as column/text pairs with the line it came from. Both
// are UTF-8; a byte-order mark at the start is skipped.
#ifndef Q9_TOOLS_Q9DOS_ROW_SOURCE_H_
#define Q9_TOOLS_Q9DOS_ROW_SOURCE_H_

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "layout/codec/record_layout.h"
#include "tools/q9dos/csv_text.h"
#include "tools/q9dos/row_writer.h"

namespace q9dos {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// Calls `row` for each record row. Returns "" or the problem with the
// input's structure, naming the line. `progress` gets bytes read so far.
std::string ReadRows(std::istream& in, RowFormat format,
                     const std::function<void(const NamedValues&, uint64_t line)>& row,
                     const std::function<void(uint64_t bytes)>& progress);

// True for the fields whose CSV values a decimal comma applies to: decimal
// and real numbers.
bool TakesDecimalComma(const DescriptorField& field);

using HeaderNames = std::function<void(const std::vector<std::string>& names)>;

// As above, CSV in `dialect`: with a decimal comma, a value of a decimal or
// real column of `layout` has its comma read as the decimal point. `header`,
// when given, gets a CSV's column names as soon as its header is read, rows
// or none. `malformed`, when given, gets each row whose number of values or
// JSON is wrong, with its line, and the reading goes on past it.
using MalformedRow = std::function<void(const std::string& why, uint64_t line)>;
std::string ReadRows(std::istream& in, RowFormat format, const CsvDialect& dialect,
                     const RecordLayout& layout,
                     const std::function<void(const NamedValues&, uint64_t line)>& row,
                     const std::function<void(uint64_t bytes)>& progress,
                     const HeaderNames& header = nullptr,
                     const MalformedRow& malformed = nullptr);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_ROW_SOURCE_H_
