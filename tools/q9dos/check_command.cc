// q9dos check: reads every record through the driver, read-only and
// shared (a block of records at a time: record_walk.h), and checks each
// field that owns its storage. An overlay views bytes another field already
// holds, often in a form that only some records use, so it is left out.
#include "tools/q9dos/check_command.h"

#include <memory>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/guess/field_problem.h"
#include "layout/session/change_locks.h"
#include "tools/q9dos/check_report.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/progress_bar.h"
#include "tools/q9dos/record_options.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/record_walk.h"

namespace q9dos {

// Checks the owned fields that can hold bad bytes in every whole record and writes the report to
// `out`. Returns 0 when the report is clean and 1 otherwise. A bad format, a layout without fields
// or a file shorter than one record throws RecordError.
int RunCheck(const SessionOptions& host, const CheckOptions& options, std::ostream& out) {
  // The format is checked here as well as on the command line, because RunCheck can be called with
  // options that CLI did not build.
  if (options.format != "text" && options.format != "json")
    throw RecordError(kErrInvalidParameter,
                      "format \"" + options.format + "\" is not text or json");
  RecordLayout layout = LoadRecordSource(options.record);
  if (layout.Columns().empty())
    throw RecordError(kErrInvalidParameter, "check needs a --layout with fields");
  // Only columns that own their storage are checked; overlays are left out.
  const std::vector<size_t> checked = layout.OwnedColumns();
  std::vector<std::string> names;
  for (size_t c : checked) names.push_back(layout.Columns()[c].name);

  DriverSession session(host);
  auto file = session.Declare(options.file, layout.RecordSize(), layout.Descriptor());
  file->Must(OP_OPEN, {session.OpenMode(kModeRead)});
  // No change of ours is applied to the file while this reads it.
  ReadingLock reading;
  // The lock is held until the function returns, so the whole walk runs under it.
  reading.Take(options.file, kDefaultLockWaitMs);
  const uint64_t size = file->Must(OP_BYTES).value;
  const uint32_t length = layout.RecordSize();
  // An empty file passes as zero records. A file shorter than one record fails at once: 10 bytes
  // against a 16-byte layout throws.
  if (size > 0 && size < length)
    throw RecordError(kErrInvalidParameter,
                      options.file + ": its " + std::to_string(size) +
                          " bytes are fewer than one " + std::to_string(length) +
                          "-byte record of the layout");

  FieldCheckSettings settings;
  settings.encoding = layout.Encoding();
  settings.allow_nonfinite = options.allow_nonfinite;
  // The checked columns whose bytes can be bad.
  std::vector<size_t> may_fail;
  // may_fail holds indexes into `checked`, not into the layout's columns, so the walk goes through
  // checked[i] and the report is given i.
  for (size_t i = 0; i < checked.size(); ++i)
    if (FieldMayHoldProblems(layout.Columns()[checked[i]].field, settings))
      may_fail.push_back(i);
  CheckReport report(out, options.format == "json", options.file, length, names,
                     options.limit);
  // The total counts whole records only: 40 bytes of 16-byte records give 2, and the trailing 8
  // bytes are reported as a short record.
  ProgressBar progress("check", size / length);
  uint64_t records = 0;
  WalkRecords(session, *file, session.OpenMode(kModeRead), length, /*from=*/0,
              /*one_at_a_time=*/false,
              [&](const uint8_t* record, uint32_t position, uint32_t bytes) {
                // A block shorter than a record is the file's trailing part-record; it is
                // reported, and returning false stops the walk.
                if (bytes < length) {
                  report.ShortRecord(position, bytes);
                  return false;
                }
                for (size_t i : may_fail) {
                  const Column& column = layout.Columns()[checked[i]];
                  const uint8_t* value = record + column.offset;
                  const std::string problem =
                      FieldElementProblem(column.field, value, settings);
                  // The record position and the index i name the place of the problem; the value's
                  // bytes and element size are passed so that the report can show them.
                  if (!problem.empty())
                    report.Problem(position, i, problem, value, column.field.elem_size);
                }
                // Only full records reach this count, so a trailing short record is not counted.
                ++records;
                progress.Update(records, records);
                return true;
              });
  progress.Finish(records);
  report.Finish(records);
  // A problem or a short record reported during the walk makes the result 1.
  return report.Clean() ? 0 : 1;
}

namespace {

class CheckCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    auto* command = app->add_subcommand(
        "check",
        "check every field of every record against its layout (exit status 1 "
        "when a value or the file's length is bad)");
    command->add_option("FILE", options_.file, "DOS file")->required();
    AddRecordOptions(command, &options_.record, /*layout_required=*/true);
    // The option check refuses any other format before RunCheck is reached.
    command->add_option("-f,--format", options_.format, "text or json")
        ->check(CLI::IsMember({"text", "json"}));
    command->add_option("--limit", options_.limit,
                        "problems listed one by one (default: 20; 0: all)");
    command->add_flag("--allow-nonfinite", options_.allow_nonfinite,
                      "take NaN and infinity as values of real fields");
    return command;
  }
  int Run(const SessionOptions& session, std::ostream& out) override {
    // Runs with the options that CLI filled in while parsing.
    return RunCheck(session, options_, out);
  }

 private:
  CheckOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeCheckCommand() { return std::make_unique<CheckCommand>(); }

}  // namespace q9dos
