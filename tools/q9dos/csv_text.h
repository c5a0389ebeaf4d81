// CSV in and out (RFC 4180: comma-separated, fields with a comma, quote,
// line break or blank at either end are quoted, quotes doubled). Reading
// goes through libcsv in strict mode, so an unbalanced quote is an error
// and not a silently merged row; a plain line (no quote, no blank at a
// field's edge) is split without it, into the fields libcsv would give.
// A UTF-8 byte-order mark before the first row is skipped. Another
// delimiter (";" or a tab, as spreadsheets write where the comma is the
// decimal point) takes the comma's place.
#ifndef Q9_TOOLS_Q9DOS_CSV_TEXT_H_
#define Q9_TOOLS_Q9DOS_CSV_TEXT_H_

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace q9dos {

// What a spreadsheet's CSV may differ in: the delimiter between fields,
// and whether decimal and real numbers are written with a decimal comma
// ("12,50").
struct CsvDialect {
  char delimiter = ',';
  bool decimal_comma = false;
};

// The delimiter a --delimiter text names: one character, or "tab". Returns
// "" or why it cannot delimit CSV fields.
std::string ParseCsvDelimiter(const std::string& text, char* delimiter);

void WriteCsvRow(std::ostream& out, const std::vector<std::string>& fields,
                 char delimiter = ',');

// Calls `row` for every row with the fields and the number of the line on
// which the row starts (1-based; a quoted value may hold line breaks, so a
// row may span lines). `row` returns false to stop. `progress`
// gets the bytes read so far after every line. Returns "" or the problem,
// naming the line.
std::string ReadCsv(
    std::istream& in,
    const std::function<bool(const std::vector<std::string>&, uint64_t line)>& row,
    const std::function<void(uint64_t bytes)>& progress, char delimiter = ',');

// A number's text with its decimal comma as a point: "-12,50" -> "-12.50".
// A text with a point already, or with more than one comma, stays as it is.
std::string DecimalCommaAsPoint(const std::string& text);
// The other way: "-12.50" -> "-12,50".
std::string DecimalPointAsComma(const std::string& text);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_CSV_TEXT_H_
