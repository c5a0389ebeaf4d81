// Records written as rows of CSV or JSON lines: the columns asked for, by
// default those that own their storage (RecordLayout::OwnedColumns), so
// that importing a row gives the record back byte for byte.
//
// Rows are built in one buffer, each value's text appended straight to it
// (column_text.h), and the buffer goes to the stream in large pieces. The
// reference path builds each row from RecordLayout::Decode's strings and
// writes it at once, as WriteCsvRow and WriteJsonLine write a row; the
// two give the same bytes, which the tests compare.
#ifndef Q9_TOOLS_Q9DOS_ROW_WRITER_H_
#define Q9_TOOLS_Q9DOS_ROW_WRITER_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "layout/codec/column_text.h"
#include "layout/codec/record_layout.h"
#include "tools/q9dos/csv_text.h"

namespace q9dos {

enum class RowFormat { kCsv, kJson };

// "csv" or "json"; throws RecordError on anything else.
RowFormat ParseRowFormat(const std::string& name);

class RecordRowWriter {
 public:
  // `columns` are indexes into layout.Columns(), in the order written.
  RecordRowWriter(const RecordLayout& layout, RowFormat format, std::ostream& out,
                  std::vector<size_t> columns);
  RecordRowWriter(const RecordLayout& layout, RowFormat format, std::ostream& out)
      : RecordRowWriter(layout, format, out, layout.OwnedColumns()) {}
  // Writes what is still buffered.
  ~RecordRowWriter();
  // CSV in that dialect from now on (by default comma-separated, decimal
  // point).
  void SetCsvDialect(const CsvDialect& dialect) { csv_ = dialect; }
  // Every row from now on through the reference path.
  void UseReferencePath() { reference_ = true; }
  // The CSV header line (nothing for JSON).
  void Begin();
  // `blank`, when given, flags the columns (in the order written) to write
  // without a value: an empty CSV cell, a JSON null.
  void Write(const uint8_t* record, const std::vector<bool>* blank = nullptr);
  // Hands what is buffered to the stream; call before writing to it
  // otherwise.
  void Flush();

 private:
  void WriteReference(const uint8_t* record);
  void AppendCsvRow(const uint8_t* record, const std::vector<bool>* blank);
  void AppendJsonRow(const uint8_t* record, const std::vector<bool>* blank);

  const RecordLayout& layout_;
  RowFormat format_;
  std::ostream& out_;
  std::vector<size_t> columns_;
  CsvDialect csv_;
  bool reference_ = false;
  std::vector<ColumnText> texts_;       // one per column written
  std::vector<bool> takes_comma_;       // a decimal comma under that dialect
  std::vector<std::string> json_keys_;  // "NAME": for each column
  std::string buffer_;
  std::string scratch_;  // one JSON value before it is escaped
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_ROW_WRITER_H_
