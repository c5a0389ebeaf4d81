// q9dos export: every record as CSV or JSON lines. A file open shared
// without a buffer window is read a block of whole records at a time
// (record_walk.h), the rest, a short last record too, with OP_NEXT.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/codec/bad_value.h"
#include "layout/session/change_locks.h"
#include "tools/q9dos/bad_value_columns.h"
#include "tools/q9dos/column_selection.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/distinct_files.h"
#include "tools/q9dos/export_sqlite.h"
#include "tools/q9dos/output_file.h"
#include "tools/q9dos/progress_bar.h"
#include "tools/q9dos/record_options.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/record_walk.h"
#include "tools/q9dos/row_writer.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

// Command-line values for export; `output` and `table` also serve the SQLite path.
struct ExportOptions {
  std::string file;
  RecordSource record;
  std::string format = "csv";  // csv, json
  std::string output;          // empty: standard output
  // Columns to write, in this order (column_selection.h). Empty: those
  // that own their storage.
  std::vector<std::string> columns;
  bool include_short = false;  // a short last record too, filled up
  // Every record with OP_NEXT and written through the row writer's
  // reference path: what the fast paths are compared with.
  bool record_at_a_time = false;
  bool bom = false;                  // CSV starts with UTF-8's byte-order mark
  std::string bad_values = "error";  // error, null, hex (bad_value_columns.h)
  std::string table;                 // --format sqlite: the table's name
};

// --format sqlite: the records into a new table of the database -o names.
void RunSqliteExport(const SessionOptions& host, const ExportOptions& options,
                     std::ostream& out) {
  const SqliteExporter exporter = GetSqliteExporter();
  if (exporter == nullptr)
    throw UsageError("--format sqlite: this q9dos is built without SQLite", "export");
  if (options.output.empty() || options.record.layout.empty())
    throw UsageError("--format sqlite needs -o DATABASE and a --layout file", "export");
  if (!options.columns.empty() || options.bom || options.include_short)
    throw UsageError(
        "--format sqlite writes every column of whole records: leave out "
        "--columns, --bom and --include-short",
        "export");
  RefuseOutputThatIsInput(
      "export", "-o " + options.output, options.output,
      {{"the data file", options.file}, {"the layout", options.record.layout}});
  SqliteExport request;
  request.file = options.file;
  request.layout = options.record.layout;
  request.database = options.output;
  request.table = options.table;
  // Checked after RefuseOutputThatIsInput, so an output that is an input is reported first.
  if (options.bad_values == "hex")
    throw UsageError("--format sqlite takes --bad-values error or null", "export");
  request.bad_values_null = options.bad_values == "null";
  const uint64_t count = exporter(host, request);
  out << "exported " << count << " records to " << options.output << '\n';
}

// Every usage check, including RefuseOutputThatIsInput, comes before the file is opened or any
// output is created. The file is then opened read-only and the reading lock is taken before its
// record count is read. The walk goes through WalkRecords, and the output is committed or flushed
// only after the last row.
void RunExport(const SessionOptions& host, const ExportOptions& options,
               std::ostream& out) {
  if (options.format == "sqlite") {
    RunSqliteExport(host, options, out);
    return;
  }
  RowFormat format = ParseRowFormat(options.format);
  if (options.bom && format != RowFormat::kCsv)
    throw UsageError("--bom goes with --format csv only", "export");
  RecordLayout layout = LoadRecordSource(options.record);
  if (layout.Columns().empty())
    throw UsageError("export needs a --layout with fields", "export");
  const std::vector<size_t> columns =
      SelectColumns(layout, options.columns, layout.OwnedColumns());
  RefuseOutputThatIsInput(
      "export", "-o " + options.output, options.output,
      {{"the data file", options.file}, {"the layout", options.record.layout}});

  DriverSession session(host);
  auto file = session.Declare(options.file, layout.RecordSize(), layout.Descriptor());
  file->Must(OP_OPEN, {session.OpenMode(kModeRead)});
  // No change of ours is applied to the file while this reads it.
  ReadingLock reading;
  reading.Take(options.file, kDefaultLockWaitMs);
  // Only sizes the progress bar; the walk itself decides how many records are written.
  const uint64_t records = file->Must(OP_RECORDS).value;

  std::unique_ptr<OutputFile> output;
  // Created only with -o. Commit comes after the walk, so an exception during the walk never
  // reaches it.
  if (!options.output.empty()) output = std::make_unique<OutputFile>(options.output);
  std::ostream& sink = options.output.empty() ? out : output->Stream();
  const std::string sink_name =
      options.output.empty() ? "standard output" : options.output;
  RecordRowWriter rows(layout, format, sink, columns);
  rows.SetCsvDialect(options.record.csv);
  if (options.record_at_a_time) rows.UseReferencePath();
  // Spreadsheets read a CSV as UTF-8 only when it starts with the mark.
  if (options.bom) sink << "\xEF\xBB\xBF";
  rows.Begin();

  ProgressBar progress("export", records);
  uint64_t count = 0;
  const BadValues bad_values = ParseBadValues(options.bad_values, "export");
  // Find fills `bad` with one flag per entry of `columns`, in that order, which is why
  // `bad[first]` maps to `columns[first]`.
  const BadValueColumns checked(layout, columns);
  std::vector<bool> bad;
  uint64_t blanked = 0;
  WalkRecords(session, *file, session.OpenMode(kModeRead), layout.RecordSize(),
              /*from=*/0, options.record_at_a_time,
              [&](const uint8_t* record, uint32_t position, uint32_t bytes) {
                // The warning is printed whether or not the record is kept. Without
                // --include-short, returning false ends the walk at that record.
                if (bytes < layout.RecordSize()) {
                  std::cerr << "q9dos: warning: " << options.file
                            << ": the last record (at " << position << ") has " << bytes
                            << " of " << layout.RecordSize() << " bytes; "
                            << (options.include_short
                                    ? "it is exported filled up as a whole record\n"
                                    : "it is left out (--include-short exports it "
                                      "filled up)\n");
                  if (!options.include_short) return false;
                }
                // With hex, no check is made here and every record goes to Write unflagged.
                if (bad_values != BadValues::kHex && checked.Find(record, &bad)) {
                  if (bad_values == BadValues::kError) {
                    // Find returned true, so at least one flag is set and this scan stops inside
                    // `bad`. For example, bad={false,true,false} gives first=1, and the message
                    // names columns[1].
                    size_t first = 0;
                    while (!bad[first]) ++first;
                    throw RecordError(
                        kErrInvalidData,
                        BadValueSentence(options.file, position,
                                         layout.Columns()[columns[first]]) +
                            " (--bad-values null writes it empty, hex as its bytes)");
                  }
                  // Counts values, not records: a record with two bad fields adds 2.
                  for (bool b : bad) blanked += b;
                  rows.Write(record, &bad);
                } else {
                  rows.Write(record);
                }
                ++count;
                progress.Update(count, count);
                return true;
              });
  progress.Finish(count);
  rows.Flush();
  // With -o the file is committed. Standard output is flushed and its state checked, so a failed
  // write becomes kErrWriteFault instead of exit status 0.
  if (output != nullptr) {
    output->Commit();
  } else {
    out.flush();
    if (!out) throw RecordError(kErrWriteFault, sink_name + ": write failed");
  }
  // The count goes beside the rows, never into them.
  (options.output.empty() ? std::cerr : out)
      << "exported " << count << " records to " << sink_name << '\n';
  if (blanked > 0)
    std::cerr << "q9dos: export: " << blanked << (blanked == 1 ? " value" : " values")
              << " that could not be decoded written empty\n";
}

// Registers the subcommand's options. CLI11 fills `options_` before Run is called.
class ExportCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    auto* command =
        app->add_subcommand("export", "write all records as CSV or JSON lines");
    command->add_option("FILE", options_.file, "DOS file")->required();
    AddRecordOptions(command, &options_.record, /*layout_required=*/true);
    AddCsvOptions(command, &options_.record.csv);
    command
        ->add_option("-f,--format", options_.format,
                     "csv, json, or sqlite (a new table of the database -o names, "
                     "typed columns, exact decimals)")
        ->check(CLI::IsMember({"csv", "json", "sqlite"}));
    command->add_option("--table", options_.table,
                        "with --format sqlite: the table's name (default: the file's "
                        "name without its extension)");
    command->add_option("-o,--output", options_.output, "output file (default: stdout)");
    command
        ->add_option("-c,--columns", options_.columns,
                     "columns to write, in this order, e.g. ID,NAME (a group stands "
                     "for its members; default: all that import takes back)")
        ->delimiter(',');
    command->add_flag("--include-short", options_.include_short,
                      "export a short last record too, filled up as a whole record");
    command
        ->add_option("--bad-values", options_.bad_values,
                     "a value that cannot be decoded (a decimal with a bad digit): error "
                     "fails the export naming its record and field, null writes it "
                     "empty and counts it, hex writes its bytes as hex:...")
        ->check(CLI::IsMember({"error", "null", "hex"}));
    command->add_flag("--bom", options_.bom,
                      "start the CSV with UTF-8's byte-order mark, so that a spreadsheet "
                      "reads its text as UTF-8");
    // Not in the help: for the tests that compare the fast paths with it.
    command->add_flag("--record-at-a-time", options_.record_at_a_time)->group("");
    return command;
  }
  int Run(const SessionOptions& session, std::ostream& out) override {
    RunExport(session, options_, out);
    return 0;
  }

 private:
  ExportOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand() { return std::make_unique<ExportCommand>(); }

}  // namespace q9dos
