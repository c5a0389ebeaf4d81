// q9dos dump: records decoded, as an aligned table, CSV, JSON lines or hex.
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/session/record_reader.h"
#include "tools/q9dos/column_selection.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/hex_dump.h"
#include "tools/q9dos/row_writer.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/table_text.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

std::string ShortNote(uint32_t got, uint32_t length) {
  return "short record: " + std::to_string(got) + " of " + std::to_string(length) +
         " bytes";
}

}  // namespace

void RunDump(const SessionOptions& host, const DumpOptions& options, std::ostream& out) {
  const std::string& format = options.format;
  if (format != "table" && format != "csv" && format != "json" && format != "hex")
    throw UsageError("format \"" + format + "\" is not table, csv, json or hex", "dump");
  RecordLayout layout = LoadRecordSource(options.record);
  // Without fields there is nothing to decode: the bytes are the record.
  const bool raw = layout.Columns().empty() || format == "hex";
  if (layout.Columns().empty() && (format == "csv" || format == "json"))
    throw UsageError("csv and json need a --layout with fields", "dump");
  if (format == "hex" && !options.columns.empty())
    throw UsageError("--columns applies to table, csv and json, not hex", "dump");
  // The table shows every column, overlays too; CSV and JSON lines by
  // default only those that import takes back.
  std::vector<size_t> all(layout.Columns().size());
  for (size_t c = 0; c < all.size(); ++c) all[c] = c;
  const std::vector<size_t> shown = SelectColumns(
      layout, options.columns, format == "table" ? all : layout.OwnedColumns());

  DriverSession session(host);
  auto file = session.Declare(options.file, layout.RecordSize(), layout.Descriptor());
  file->Must(OP_OPEN, {session.OpenMode(kModeRead)});
  RecordReader reader(file.get(), options.from, options.backward);

  std::vector<std::string> header{"POS"};
  for (size_t c : shown) header.push_back(layout.Columns()[c].name);
  TextTable table(header);
  RecordRowWriter rows(layout, format == "json" ? RowFormat::kJson : RowFormat::kCsv, out,
                       shown);
  rows.SetCsvDialect(options.record.csv);
  if (format == "csv") rows.Begin();

  const uint32_t length = layout.RecordSize();
  std::vector<std::string> notes;
  for (uint64_t n = 0; options.count == 0 || n < options.count; ++n) {
    if (!reader.Next()) break;
    const uint32_t position = reader.Position();
    const uint32_t got = reader.BytesRead();
    const uint8_t* record = file->Host().Record();
    if (got < length)
      notes.push_back("record at " + std::to_string(position) + ": " +
                      ShortNote(got, length));
    if (raw) {
      out << "record at " << position << " (" << got << " bytes)\n";
      WriteHexDump(out, record, got);
    } else if (format == "table") {
      std::vector<std::string> row{std::to_string(position)};
      for (size_t c : shown) row.push_back(layout.Decode(c, record));
      table.Add(std::move(row));
    } else {
      rows.Write(record);
    }
  }
  if (format == "table" && !raw) table.Print(out);
  std::ostream& note_out = format == "table" || raw ? out : std::cerr;
  for (const std::string& note : notes) note_out << note << '\n';
}

}  // namespace q9dos
