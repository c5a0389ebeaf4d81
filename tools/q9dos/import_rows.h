// The rows of an import's input as records of a layout. Column names are
// checked where the input writes them: a CSV's header, reported at line 1,
// as soon as it is read (also when no row follows), and each JSON line at
// its own line. An empty value and a column the row
// leaves out mean the same: the column keeps the value a cleared record
// has. A CSV row whose values are all empty (a line of only delimiters, as
// a spreadsheet writes for a blank row) is no record: it is skipped and
// counted (BlankRows). The input's text must be UTF-8; a value that is not
// is refused with a hint to name the input's code page.
#ifndef Q9_TOOLS_Q9DOS_IMPORT_ROWS_H_
#define Q9_TOOLS_Q9DOS_IMPORT_ROWS_H_

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "layout/codec/record_layout.h"
#include "layout/codec/row_codec.h"
#include "tools/q9dos/row_source.h"

namespace q9dos {

class ImportRows {
 public:
  // `input` names the input in messages ("rows.csv:3: ..."); a CSV input
  // is read in `dialect`.
  ImportRows(const RecordLayout& layout, RowFormat format, std::string input,
             CsvDialect dialect = CsvDialect());

  // Reads every row of `in`: fills `record` (the layout's RecordSize()
  // bytes) with it and calls `take`. `progress` gets the bytes read and
  // the records taken so far. Returns the number of records. Throws
  // RecordError (13) naming the input's line on a bad name, value or row.
  // `named`, when given, gets one flag per column of the layout: whether
  // the input names it (a CSV's header, or the keys of any JSON line).
  uint64_t Read(std::istream& in, uint8_t* record, const std::function<void()>& take,
                const std::function<void(uint64_t bytes, uint64_t records)>& progress,
                std::vector<bool>* named = nullptr) const;

  // The names of the columns a row can write that `named` (from Read) does
  // not flag, in the layout's order.
  std::vector<std::string> Unnamed(const std::vector<bool>& named) const;

  // From now on Read lists in `problems` every unknown column name, bad
  // value and malformed row, each naming its line, and goes on; a row with
  // a problem is not taken. nullptr: Read throws at the first.
  void ListProblems(std::vector<std::string>* problems) { problems_ = problems; }

  // Rows of only empty values that the last Read skipped.
  uint64_t BlankRows() const { return blank_rows_; }

 private:
  static constexpr size_t kNoColumn = static_cast<size_t>(-1);

  // The column of each name of a row, in the row's order; kNoColumn for a
  // name listed as a problem.
  std::vector<size_t> ColumnsOf(const NamedValues& values,
                                const std::string& where) const;
  // Lists `problem` when problems are listed; else throws it (13).
  void Problem(const std::string& problem) const;

  const RecordLayout& layout_;
  RowCodec codec_;
  RowFormat format_;
  std::string input_;
  CsvDialect dialect_;
  std::vector<std::string>* problems_ = nullptr;
  mutable uint64_t blank_rows_ = 0;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_IMPORT_ROWS_H_
