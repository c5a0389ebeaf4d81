/*
 * Writes records as CSV rows or JSON lines through the layout's owned columns. For CSV, Begin
 * writes a header row of column names. Write then decodes each owned column of one record, in the
 * same order as the header.
 */
#include "cli/record_rows.h"

#include "cli/cli_error.h"
#include "cli/csv_text.h"
#include "cli/field_codec.h"
#include "cli/hex_text.h"
#include "cli/json_lines.h"
#include "host/host_errors.h"

RowFormat ParseRowFormat(const std::string& name) {
  if (name == "csv") return RowFormat::kCsv;
  if (name == "json") return RowFormat::kJson;
  // Any other name is rejected with a CliError.
  throw CliError(kErrInvalidParameter, "format \"" + name + "\" is not csv or json");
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
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<bool> as_number;
  for (size_t c : owned_) {
    const Column& column = layout_.Columns()[c];
    std::string text = layout_.Decode(c, record);
    // as_number runs parallel to values by index and tells WriteJsonLine which decoded texts to
    // emit as JSON numbers.
    as_number.push_back(IsJsonNumber(column.field, text));
    values.emplace_back(column.name, std::move(text));
  }
  WriteJsonLine(out_, values, as_number);
}
