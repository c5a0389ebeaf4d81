// Records written as rows of CSV or JSON lines: the columns that own their
// storage (RecordLayout::OwnedColumns), so that importing a row gives the
// record back byte for byte.
#ifndef Q9_TOOLS_Q9DOS_RECORD_ROWS_H_
#define Q9_TOOLS_Q9DOS_RECORD_ROWS_H_

#include <cstdint>
#include <ostream>
#include <string>

#include "layout/record_layout.h"

enum class RowFormat { kCsv, kJson };

// "csv" or "json"; throws RecordError on anything else.
RowFormat ParseRowFormat(const std::string& name);

class RecordRowWriter {
 public:
  RecordRowWriter(const RecordLayout& layout, RowFormat format, std::ostream& out);
  // The CSV header line (nothing for JSON).
  void Begin();
  void Write(const uint8_t* record);

 private:
  const RecordLayout& layout_;
  RowFormat format_;
  std::ostream& out_;
  std::vector<size_t> owned_;
};

#endif  // Q9_TOOLS_Q9DOS_RECORD_ROWS_H_
