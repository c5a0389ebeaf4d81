// Records written as rows of CSV or JSON lines: the columns asked for, by
// default those that own their storage (RecordLayout::OwnedColumns), so
// that importing a row gives the record back byte for byte.
#ifndef Q9_TOOLS_Q9DOS_ROW_WRITER_H_
#define Q9_TOOLS_Q9DOS_ROW_WRITER_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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
  // CSV in that dialect from now on (by default comma-separated, decimal
  // point).
  void SetCsvDialect(const CsvDialect& dialect) { csv_ = dialect; }
  // The CSV header line (nothing for JSON).
  void Begin();
  void Write(const uint8_t* record);

 private:
  const RecordLayout& layout_;
  RowFormat format_;
  std::ostream& out_;
  std::vector<size_t> columns_;
  CsvDialect csv_;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_ROW_WRITER_H_
