/*
 * Turns records into CSV or JSON rows through a RecordLayout held by reference, writing only the
 * layout's owned columns, whose indexes are fetched once at construction. Begin writes the CSV
 * header of those column names and nothing for JSON. Write decodes each owned column into one CSV
 * row, or hands the whole record to WriteRecordJson.
 */
#include "tools/q9dos/record_rows.h"

#include "host/host_errors.h"
#include "layout/record_error.h"
#include "layout/record_json.h"
#include "tools/q9dos/csv_text.h"

RowFormat ParseRowFormat(const std::string& name) {
  if (name == "csv") return RowFormat::kCsv;
  if (name == "json") return RowFormat::kJson;
  throw RecordError(kErrInvalidParameter, "format \"" + name + "\" is not csv or json");
}

RecordRowWriter::RecordRowWriter(const RecordLayout& layout, RowFormat format,
                                 std::ostream& out)
    : layout_(layout), format_(format), out_(out), owned_(layout.OwnedColumns()) {}

void RecordRowWriter::Begin() {
  if (format_ != RowFormat::kCsv) return;
  std::vector<std::string> names;
  for (size_t c : owned_) names.push_back(layout_.Columns()[c].name);
  WriteCsvRow(out_, names);
}

void RecordRowWriter::Write(const uint8_t* record) {
  if (format_ == RowFormat::kCsv) {
    std::vector<std::string> values;
    for (size_t c : owned_) values.push_back(layout_.Decode(c, record));
    WriteCsvRow(out_, values);
    return;
  }
  WriteRecordJson(layout_, owned_, record, out_);
}
