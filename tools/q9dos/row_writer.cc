#include "tools/q9dos/row_writer.h"

#include <utility>

#include "layout/codec/record_json.h"
#include "tools/q9dos/csv_text.h"
#include "tools/q9dos/row_source.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

RowFormat ParseRowFormat(const std::string& name) {
  if (name == "csv") return RowFormat::kCsv;
  if (name == "json") return RowFormat::kJson;
  throw UsageError("format \"" + name + "\" is not csv or json");
}

RecordRowWriter::RecordRowWriter(const RecordLayout& layout, RowFormat format,
                                 std::ostream& out, std::vector<size_t> columns)
    : layout_(layout), format_(format), out_(out), columns_(std::move(columns)) {}

void RecordRowWriter::Begin() {
  if (format_ != RowFormat::kCsv) return;
  std::vector<std::string> names;
  for (size_t c : columns_) names.push_back(layout_.Columns()[c].name);
  WriteCsvRow(out_, names, csv_.delimiter);
}

void RecordRowWriter::Write(const uint8_t* record) {
  if (format_ == RowFormat::kCsv) {
    std::vector<std::string> values;
    for (size_t c : columns_) {
      values.push_back(layout_.Decode(c, record));
      if (csv_.decimal_comma && TakesDecimalComma(layout_.Columns()[c].field))
        values.back() = DecimalPointAsComma(values.back());
    }
    WriteCsvRow(out_, values, csv_.delimiter);
    return;
  }
  WriteRecordJson(layout_, columns_, record, out_);
}

}  // namespace q9dos
