// q9dos dump: records decoded, as an aligned table, CSV, JSON lines or hex.
#include <cstdint>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/session/change_locks.h"
#include "layout/session/record_reader.h"
#include "tools/q9dos/column_selection.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/hex_dump.h"
#include "tools/q9dos/record_options.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/record_walk.h"
#include "tools/q9dos/row_writer.h"
#include "tools/q9dos/table_text.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

struct DumpOptions {
  std::string file;
  RecordSource record;
  std::string format = "table";  // table, csv, json, hex
  uint32_t from = 0;             // 1-based position; 0: the start (or end)
  uint64_t count = 0;            // 0: all
  bool backward = false;
  // Columns to show, in this order (column_selection.h). Empty: all in the
  // table, those that own their storage in CSV and JSON lines.
  std::vector<std::string> columns;
  // Rows through the row writer's reference path (row_writer.h).
  bool record_at_a_time = false;
};

std::string ShortNote(uint32_t got, uint32_t length) {
  return "short record: " + std::to_string(got) + " of " + std::to_string(length) +
         " bytes";
}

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
  // No change of ours is applied to the file while this reads it.
  ReadingLock reading;
  reading.Take(options.file, kDefaultLockWaitMs);

  std::vector<std::string> header{"POS"};
  for (size_t c : shown) header.push_back(layout.Columns()[c].name);
  TextTable table(header);
  RecordRowWriter rows(layout, format == "json" ? RowFormat::kJson : RowFormat::kCsv, out,
                       shown);
  rows.SetCsvDialect(options.record.csv);
  if (options.record_at_a_time) rows.UseReferencePath();
  if (format == "csv") rows.Begin();

  const uint32_t length = layout.RecordSize();
  std::vector<std::string> notes;
  uint64_t shown_count = 0;
  const RecordVisit show = [&](const uint8_t* record, uint32_t position, uint32_t got) {
    if (options.count != 0 && shown_count == options.count) return false;
    ++shown_count;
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
    return true;
  };
  if (options.backward) {
    RecordReader reader(file.get(), options.from, /*backward=*/true);
    while (reader.Next())
      if (!show(file->Host().Record(), reader.Position(), reader.BytesRead())) break;
  } else {
    WalkRecords(session, *file, session.OpenMode(kModeRead), length, options.from,
                options.record_at_a_time, show);
  }
  rows.Flush();
  if (format == "table" && !raw) table.Print(out);
  std::ostream& note_out = format == "table" || raw ? out : std::cerr;
  for (const std::string& note : notes) note_out << note << '\n';
}

class DumpCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    auto* command = app->add_subcommand("dump", "show records");
    command->add_option("FILE", options_.file, "DOS file")->required();
    AddRecordOptions(command, &options_.record, /*layout_required=*/false);
    AddCsvOptions(command, &options_.record.csv);
    command->add_option("-f,--format", options_.format, "table, csv, json or hex")
        ->check(CLI::IsMember({"table", "csv", "json", "hex"}));
    command->add_option("--from", options_.from, "1-based byte position to start at");
    command->add_option("-n,--count", options_.count, "records to show (default: all)");
    command
        ->add_option("-c,--columns", options_.columns,
                     "columns to show, in this order, e.g. QTY,NAME or qty,name_first (a "
                     "group stands for its members)")
        ->delimiter(',');
    command->add_flag("-b,--backward", options_.backward,
                      "read backward (OP_PREVIOUS) from --from or the last record");
    // Not in the help: for the tests that compare the fast paths with it.
    command->add_flag("--record-at-a-time", options_.record_at_a_time)->group("");
    return command;
  }
  int Run(const SessionOptions& session, std::ostream& out) override {
    RunDump(session, options_, out);
    return 0;
  }

 private:
  DumpOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeDumpCommand() { return std::make_unique<DumpCommand>(); }

}  // namespace q9dos
