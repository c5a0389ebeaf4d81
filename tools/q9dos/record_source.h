// Where a record's layout comes from, and the layout q9dos declares files
// with.
#ifndef Q9_TOOLS_Q9DOS_RECORD_SOURCE_H_
#define Q9_TOOLS_Q9DOS_RECORD_SOURCE_H_

#include <cstdint>
#include <string>

#include "layout/codec/record_layout.h"
#include "tools/q9dos/csv_text.h"

namespace q9dos {

// A layout file, or only a length (records shown as raw bytes). With both,
// the length extends the layout's record.
struct RecordSource {
  std::string layout;
  uint32_t record_length = 0;
  // The code page of the text fields (text_encoding.h); empty: their bytes
  // as they are.
  std::string encoding;
  // How CSV rows of these records are read and written.
  CsvDialect csv;
};

// Throws UsageError when there is neither a layout nor a length, and
// RecordError when the layout file cannot be read or built.
RecordLayout LoadRecordSource(const RecordSource& source);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_RECORD_SOURCE_H_
