// q9dos export: every record as CSV or JSON lines, read with OP_NEXT.
#include <cerrno>
#include <fstream>
#include <iostream>
#include <string>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/record_error.h"
#include "layout/record_reader.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/progress_bar.h"
#include "tools/q9dos/record_rows.h"
#include "tools/q9dos/record_source.h"

void RunExport(const HostOptions& host, const ExportOptions& options,
               std::ostream& out) {
  RowFormat format = ParseRowFormat(options.format);
  RecordLayout layout = LoadRecordSource(options.record);
  if (layout.Columns().empty())
    throw RecordError(kErrInvalidParameter, "export needs a --layout with fields");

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
  RecordRowWriter rows(layout, format, sink);
  rows.Begin();

  ProgressBar progress("export", records);
  RecordReader reader(file.get(), /*from=*/0, /*backward=*/false);
  uint64_t count = 0;
  while (reader.Next()) {
    if (reader.BytesRead() < layout.RecordSize())
      std::cerr << "q9dos: warning: " << options.file << ": the last record (at "
                << reader.Position() << ") has " << reader.BytesRead() << " of "
                << layout.RecordSize()
                << " bytes; it is exported filled up as a whole record\n";
    rows.Write(file->Host().Record());
    ++count;
    progress.Update(count, count);
  }
  progress.Finish(count);
  sink.flush();
  if (!sink)
    throw RecordError(kErrWriteFault,
                   (options.output.empty() ? "standard output" : options.output) +
                       ": write failed");
}
