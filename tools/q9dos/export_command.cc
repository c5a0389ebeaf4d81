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
#include "layout/session/change_locks.h"
#include "tools/q9dos/column_selection.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/distinct_files.h"
#include "tools/q9dos/output_file.h"
#include "tools/q9dos/progress_bar.h"
#include "tools/q9dos/record_options.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/record_walk.h"
#include "tools/q9dos/row_writer.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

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
  bool bom = false;  // CSV starts with UTF-8's byte-order mark
};

void RunExport(const SessionOptions& host, const ExportOptions& options,
               std::ostream& out) {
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
  const uint64_t records = file->Must(OP_RECORDS).value;

  std::unique_ptr<OutputFile> output;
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
  WalkRecords(session, *file, session.OpenMode(kModeRead), layout.RecordSize(),
              /*from=*/0, options.record_at_a_time,
              [&](const uint8_t* record, uint32_t position, uint32_t bytes) {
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
                rows.Write(record);
                ++count;
                progress.Update(count, count);
                return true;
              });
  progress.Finish(count);
  rows.Flush();
  if (output != nullptr) {
    output->Commit();
  } else {
    out.flush();
    if (!out) throw RecordError(kErrWriteFault, sink_name + ": write failed");
  }
  // The count goes beside the rows, never into them.
  (options.output.empty() ? std::cerr : out)
      << "exported " << count << " records to " << sink_name << '\n';
}

class ExportCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    auto* command =
        app->add_subcommand("export", "write all records as CSV or JSON lines");
    command->add_option("FILE", options_.file, "DOS file")->required();
    AddRecordOptions(command, &options_.record, /*layout_required=*/true);
    AddCsvOptions(command, &options_.record.csv);
    command->add_option("-f,--format", options_.format, "csv or json")
        ->check(CLI::IsMember({"csv", "json"}));
    command->add_option("-o,--output", options_.output, "output file (default: stdout)");
    command
        ->add_option("-c,--columns", options_.columns,
                     "columns to write, in this order, e.g. ID,NAME (a group stands "
                     "for its members; default: all that import takes back)")
        ->delimiter(',');
    command->add_flag("--include-short", options_.include_short,
                      "export a short last record too, filled up as a whole record");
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
