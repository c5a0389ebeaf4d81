// CSV in and out (RFC 4180: comma-separated, fields with a comma, quote,
// line break or blank at either end are quoted, quotes doubled). Reading
// goes through libcsv in strict mode, so an unbalanced quote is an error
// and not a silently merged row.
#ifndef Q9_TOOLS_Q9DOS_CSV_TEXT_H_
#define Q9_TOOLS_Q9DOS_CSV_TEXT_H_

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

void WriteCsvRow(std::ostream& out, const std::vector<std::string>& fields);

// Calls `row` for every row with the fields and the number of the line on
// which the row ends (1-based). `row` returns false to stop. `progress`
// gets the bytes read so far after every line. Returns "" or the problem,
// naming the line.
std::string ReadCsv(std::istream& in,
                    const std::function<bool(const std::vector<std::string>&,
                                             uint64_t line)>& row,
                    const std::function<void(uint64_t bytes)>& progress);

#endif  // Q9_TOOLS_Q9DOS_CSV_TEXT_H_
