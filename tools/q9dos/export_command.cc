// q9dos export: every record as CSV or JSON lines, read with OP_NEXT.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/session/record_reader.h"
#include "tools/q9dos/column_selection.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/progress_bar.h"
#include "tools/q9dos/row_writer.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

// Refuses an output that is the data file itself, under its own name or
// another (a symbolic or hard link), before either is opened.
void RefuseOutputOverInput(const ExportOptions& options) {
  if (options.output.empty()) return;
  std::error_code error;
  if (std::filesystem::equivalent(options.output, options.file, error))
    throw UsageError("-o " + options.output + " is the data file " + options.file +
                         " itself; give another output file",
                     "export");
}

}  // namespace

void RunExport(const SessionOptions& host, const ExportOptions& options,
               std::ostream& out) {
  RowFormat format = ParseRowFormat(options.format);
  RecordLayout layout = LoadRecordSource(options.record);
  if (layout.Columns().empty())
    throw UsageError("export needs a --layout with fields", "export");
  const std::vector<size_t> columns =
      SelectColumns(layout, options.columns, layout.OwnedColumns());
  RefuseOutputOverInput(options);

  DriverSession session(host);
  auto file = session.Declare(options.file, layout.RecordSize(), layout.Descriptor());
  file->Must(OP_OPEN, {session.OpenMode(kModeRead)});
  const uint64_t records = file->Must(OP_RECORDS).value;

  std::ofstream output;
  if (!options.output.empty()) {
    output.open(options.output, std::ios::binary | std::ios::trunc);
    if (!output)
      throw RecordError(errno == ENOENT ? kErrPathNotFound : kErrAccessDenied,
                     options.output + ": cannot write it");
  }
  std::ostream& sink = options.output.empty() ? out : output;
  const std::string sink_name = options.output.empty() ? "standard output" : options.output;
  RecordRowWriter rows(layout, format, sink, columns);
  rows.SetCsvDialect(options.record.csv);
  rows.Begin();

  ProgressBar progress("export", records);
  RecordReader reader(file.get(), /*from=*/0, /*backward=*/false);
  uint64_t count = 0;
  while (reader.Next()) {
    if (reader.BytesRead() < layout.RecordSize()) {
      std::cerr << "q9dos: warning: " << options.file << ": the last record (at "
                << reader.Position() << ") has " << reader.BytesRead() << " of "
                << layout.RecordSize() << " bytes; "
                << (options.include_short
                        ? "it is exported filled up as a whole record\n"
                        : "it is left out (--include-short exports it filled up)\n");
      if (!options.include_short) break;
    }
    rows.Write(file->Host().Record());
    ++count;
    progress.Update(count, count);
  }
  progress.Finish(count);
  sink.flush();
  if (!sink) throw RecordError(kErrWriteFault, sink_name + ": write failed");
  // The count goes beside the rows, never into them.
  (options.output.empty() ? std::cerr : out)
      << "exported " << count << " records to " << sink_name << '\n';
}

}  // namespace q9dos
