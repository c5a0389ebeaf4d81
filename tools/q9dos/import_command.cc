// q9dos import: rows of CSV or JSON lines written as records.
//
// A file that holds records is changed only as the user asks, and through
// the guarded write path (layout/session/guarded_change.h): all of the
// change reaches the file or none, also when q9dos is stopped or killed.
//   --append   adds the records in place, through the driver in a shared
//              mode, so that the programs that use the file may go on
//              reading and appending meanwhile;
//              With --resume it first skips the input's rows that end the
//              file already: an import run again adds only what is missing.
//   --replace  writes the rows over the file's records in place, so that
//              the file keeps its owner, permissions and links, while an
//              open that denies all others makes sure no other program has
//              the file open. It refuses rows that name only some of the
//              layout's columns, which would clear the others in every
//              record, unless told that this is meant.
// Every row is read and encoded before the first write, so a bad row
// changes nothing; a replacement is held in memory whole until it is
// written. A new file (--create) is built beside the target with OP_ADD
// and renamed to its name once every row is in it. --check reads and
// encodes every row, lists every problem, and writes nothing.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/driver_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/session/guarded_change.h"
#include "layout/text/text_encoding.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/distinct_files.h"
#include "tools/q9dos/import_resume.h"
#include "tools/q9dos/import_rows.h"
#include "tools/q9dos/import_target.h"
#include "tools/q9dos/progress_bar.h"
#include "tools/q9dos/record_options.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/stop_signals.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

struct ImportOptions {
  std::string file;
  RecordSource record;
  std::string input;
  std::string format;          // csv, json; empty: from the input's extension
  bool append = false;         // add to the file's records, in place
  bool replace = false;        // replace the file's records
  bool create = false;         // make the file when it does not exist
  bool allow_empty = false;    // with replace: an input without rows empties the file
  bool clear_missing = false;  // with replace: columns the input lacks are cleared
  bool force = false;          // write into a file that is no whole number of records
  bool resume = false;         // with append: skip the rows that end the file already
  bool check = false;          // list the input's problems, write nothing
  std::string input_encoding;  // code page of the input; empty: UTF-8
};

RowFormat FormatOf(const ImportOptions& options) {
  if (!options.format.empty()) return ParseRowFormat(options.format);
  const std::string ext = fs::path(options.input).extension().string();
  return ext == ".json" || ext == ".jsonl" ? RowFormat::kJson : RowFormat::kCsv;
}

struct Input {
  std::ifstream file;
  std::istringstream converted;  // the file as UTF-8, when it is in a code page
  std::istream* stream = &file;
  uint64_t size = 0;  // for the progress bar; 0 when unknown
};

// Text has no zero byte; a DOS file or another binary file given as the
// input almost always has one near its start.
void RefuseBinaryInput(const std::string& name, std::ifstream& in) {
  constexpr size_t kLook = 64 * 1024;
  std::string start(kLook, '\0');
  in.read(&start[0], static_cast<std::streamsize>(kLook));
  start.resize(static_cast<size_t>(in.gcount()));
  in.clear();
  in.seekg(0);
  const size_t zero = start.find('\0');
  if (zero != std::string::npos)
    throw RecordError(kErrInvalidData,
                      name + ": holds a zero byte (at byte " + std::to_string(zero + 1) +
                          "), so it is no CSV or JSON lines text; --from names the rows "
                          "to import, FILE the DOS file they go into");
}

// Opens the input; one in the code page `encoding` is read whole and
// converted to UTF-8 first.
void OpenInput(const std::string& name, const std::string& encoding, Input* input) {
  input->file.open(name, std::ios::binary);
  if (!input->file)
    throw RecordError(errno == ENOENT ? kErrFileNotFound : kErrAccessDenied,
                      name + ": cannot read it");
  RefuseBinaryInput(name, input->file);
  std::error_code unknown;
  const uintmax_t size = fs::file_size(name, unknown);
  if (encoding.empty()) {
    input->size = unknown ? 0 : size;
    return;
  }
  const std::string bytes{std::istreambuf_iterator<char>(input->file),
                          std::istreambuf_iterator<char>()};
  std::string utf8;
  const TextEncoding code_page(encoding);
  if (!code_page.ToUtf8(bytes.data(), bytes.size(), &utf8))
    throw RecordError(kErrInvalidData, name + ": a byte that " + code_page.Description() +
                                           " has no character for");
  input->converted.str(std::move(utf8));
  input->stream = &input->converted;
  input->size = input->converted.str().size();
}

// Reads and encodes every row into `work`, a new file that the driver
// creates, to be named `name`; a signal to stop ends it between records.
// Returns the number of records.
uint64_t BuildFile(const DriverSession& session, const RecordLayout& layout,
                   const ImportRows& rows, Input& input, const fs::path& work,
                   const std::string& name) {
  const StopSignals stop;  // before the work file exists
  auto file = session.Declare(work.string(), layout.RecordSize(), layout.Descriptor(),
                              kDeclMayCreate);
  file->Must(OP_CREATE);
  file->Must(OP_OPEN, {session.OpenMode(kModeReadWrite)});
  ProgressBar progress("import", input.size);
  const uint64_t count = rows.Read(
      *input.stream, file->Host().Record(),
      [&] {
        if (stop.Flag()->load())
          throw ChangeStopped(kErrGeneralFailure,
                              name + ": stopped; the new file was not made");
        file->Must(OP_ADD);
      },
      [&](uint64_t bytes, uint64_t records) { progress.Update(bytes, records); });
  file->Must(OP_CLOSE);
  progress.Finish(count);
  return count;
}

uint64_t MakeNewFile(const DriverSession& session, const RecordLayout& layout,
                     const ImportRows& rows, Input& input, const ImportTarget& target) {
  WorkFile work(target.real);
  const uint64_t count =
      BuildFile(session, layout, rows, input, work.Path(), target.name);
  work.MoveTo(target);
  return count;
}

// Every row encoded, one record after another; with `to_oem`, their text
// converted to the OEM character set as the driver converts a record it
// writes for a declaration with that attribute.
std::vector<uint8_t> ReadRecords(const RecordLayout& layout, const ImportRows& rows,
                                 Input& input, bool to_oem, uint64_t* count,
                                 std::vector<bool>* named = nullptr) {
  std::vector<uint8_t> records;
  std::vector<uint8_t> record(layout.RecordSize());
  ProgressBar progress("import", input.size);
  *count = rows.Read(
      *input.stream, record.data(),
      [&] {
        if (to_oem) Qor$ANSITOOEMdesc(record.data(), layout.Descriptor().data());
        records.insert(records.end(), record.begin(), record.end());
      },
      [&](uint64_t bytes, uint64_t taken) { progress.Update(bytes, taken); }, named);
  progress.Finish(*count);
  return records;
}

void Guarded(DosFile& file, const RecordChange& change, const ImportOptions& options) {
  const StopSignals stop;
  ChangeOptions guard;
  guard.force = options.force;
  guard.stop = stop.Flag();
  ApplyChange(file, change, guard);
}

// The record buffer of a replacement's declaration: whole records, as many
// as fit in about 60 KB, so that the records are compared and written a
// block at a time.
uint32_t ReplaceBuffer(uint32_t record_length) {
  constexpr uint32_t kBlock = 60 * 1024;
  return std::max(record_length, kBlock / record_length * record_length);
}

// What a replacement of a file that holds records would lose without the
// user asking for it: every record, to an input without rows, or the
// fields of every record that the input has no column for.
void RefuseLosingData(const ImportTarget& target, const ImportOptions& options,
                      uint64_t count, const std::vector<std::string>& unnamed) {
  if (count == 0 && !options.allow_empty)
    throw UsageError(target.name + ": " + options.input +
                         " has no rows, so --replace would empty the file "
                         "(--allow-empty empties it)",
                     "import");
  if (count == 0 || unnamed.empty() || options.clear_missing) return;
  std::string names;
  for (const std::string& name : unnamed) names += (names.empty() ? "" : ", ") + name;
  throw UsageError(target.name + ": " + options.input + " has no column for " + names +
                       ", so --replace would clear " +
                       (unnamed.size() == 1 ? "that field" : "those fields") +
                       " in every record (--clear-missing clears them)",
                   "import");
}

// `session` declares files without text conversion; `to_oem` converts the
// records as the user's --oem asks.
uint64_t ReplaceInPlace(const DriverSession& session, const RecordLayout& layout,
                        const ImportRows& rows, Input& input, const ImportTarget& target,
                        const ImportOptions& options, bool to_oem) {
  // Declared without the layout: the records go to the file as the import
  // encoded them, a block at a time.
  auto file = session.Declare(target.name, ReplaceBuffer(layout.RecordSize()), {});
  OpenUnshared(*file, session.OpenMode(kModeExclusive), target.name);
  const uint64_t size = file->Must(OP_BYTES).value;
  if (!options.force) RequireWholeRecords(target.name, size, layout.RecordSize());
  uint64_t count = 0;
  std::vector<bool> named;
  std::vector<uint8_t> records = ReadRecords(layout, rows, input, to_oem, &count, &named);
  if (size > 0) RefuseLosingData(target, options, count, rows.Unnamed(named));
  RecordChange change(layout.RecordSize());
  change.ReplaceAll(std::move(records));
  Guarded(*file, change, options);
  file->Must(OP_CLOSE);
  return count;
}

uint64_t AppendToFile(const DriverSession& session, const RecordLayout& layout,
                      const ImportRows& rows, Input& input, const ImportTarget& target,
                      const ImportOptions& options, uint64_t* skipped) {
  auto file = session.Declare(target.name, layout.RecordSize(), layout.Descriptor());
  OpenUnshared(*file, session.OpenMode(kModeShared), target.name);
  // Checked here as well as under the lock, so that a layout that does not
  // fit is reported before the input is read.
  if (!options.force)
    RequireWholeRecords(target.name, file->Must(OP_BYTES).value, layout.RecordSize());
  uint64_t count = 0;
  // The driver converts the text of each record it writes, as --oem asks.
  std::vector<uint8_t> records =
      ReadRecords(layout, rows, input, /*to_oem=*/false, &count);
  if (options.resume) {
    *skipped = RecordsAlreadyAtEnd(*file, records, layout.RecordSize());
    records.erase(records.begin(), records.begin() + static_cast<ptrdiff_t>(
                                                         *skipped * layout.RecordSize()));
    count -= *skipped;
  }
  if (count > 0) {
    RecordChange change(layout.RecordSize());
    change.Append(std::move(records));
    Guarded(*file, change, options);
  }
  file->Must(OP_CLOSE);
  return count;
}

// "" or " (N blank rows skipped)".
std::string BlankRowsNote(const ImportRows& rows) {
  const uint64_t blank = rows.BlankRows();
  if (blank == 0) return "";
  return " (" + std::to_string(blank) + (blank == 1 ? " row" : " rows") +
         " of only delimiters skipped)";
}

// Reads and encodes every row as an import would, and prints every
// problem: names that are no column, values a field refuses, malformed
// rows, and the columns the input lacks. Touches no DOS file. Returns 1
// when a row or name would make the import fail, else 0.
int CheckImport(const RecordLayout& layout, ImportRows& rows, Input& input,
                const ImportOptions& options, std::ostream& out) {
  std::vector<std::string> problems;
  rows.ListProblems(&problems);
  std::vector<uint8_t> record(layout.RecordSize());
  std::vector<bool> named;
  const uint64_t count = rows.Read(
      *input.stream, record.data(), [] {}, [](uint64_t, uint64_t) {}, &named);
  for (const std::string& problem : problems) out << problem << '\n';
  const std::vector<std::string> unnamed = rows.Unnamed(named);
  if (!unnamed.empty()) {
    std::string names;
    for (const std::string& name : unnamed) names += (names.empty() ? "" : ", ") + name;
    out << options.input << ":1: no column for " << names
        << " (a new record gets the cleared value; --replace refuses it without "
           "--clear-missing)\n";
  }
  out << "checked " << options.input << ": " << count << " good rows, " << problems.size()
      << (problems.size() == 1 ? " problem" : " problems") << BlankRowsNote(rows)
      << "; nothing was written\n";
  return problems.empty() ? 0 : 1;
}

int RunImport(const SessionOptions& host, const ImportOptions& options,
              std::ostream& out) {
  const RowFormat format = FormatOf(options);
  RefuseOutputThatIsInput(
      "import", options.file, options.file,
      {{"the input --from", options.input}, {"the layout", options.record.layout}});
  RecordLayout layout = LoadRecordSource(options.record);
  if (layout.Columns().empty())
    throw UsageError("import needs a --layout with fields", "import");

  Input input;
  OpenInput(options.input, options.input_encoding, &input);
  if (options.check) {
    ImportRows rows(layout, format, options.input, options.record.csv);
    return CheckImport(layout, rows, input, options, out);
  }
  const ImportTarget target = LookUpTarget(options.file);
  if (!target.exists && !options.create)
    throw RecordError(kErrFileNotFound,
                      options.file + ": no such file (--create makes a new one)");
  if (target.exists && target.size > 0 && !options.append && !options.replace)
    throw UsageError(options.file +
                         " already holds records: --append adds to them, "
                         "--replace replaces them",
                     "import");

  const bool replace = target.exists && options.replace;
  // A replacement converts its records itself: the guarded write journals
  // the bytes the file holds.
  SessionOptions settings = host;
  if (replace) settings.oem = false;
  DriverSession session(settings);
  const ImportRows rows(layout, format, options.input, options.record.csv);
  uint64_t count;
  uint64_t skipped = 0;
  if (!target.exists)
    count = MakeNewFile(session, layout, rows, input, target);
  else if (replace)
    count = ReplaceInPlace(session, layout, rows, input, target, options, host.oem);
  else
    count = AppendToFile(session, layout, rows, input, target, options, &skipped);
  out << "imported " << count << " records into " << options.file;
  if (options.resume)
    out << " (the first " << skipped << " rows were at its end already)";
  out << BlankRowsNote(rows) << '\n';
  return 0;
}

class ImportCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    auto* command = app->add_subcommand(
        "import",
        "write rows of CSV or JSON lines into a file as records (--append, "
        "--replace or --create)");
    command->add_option("FILE", options_.file, "DOS file")->required();
    AddRecordOptions(command, &options_.record, /*layout_required=*/true);
    AddCsvOptions(command, &options_.record.csv);
    command->add_option("--from", options_.input, "CSV or JSON lines file")->required();
    command
        ->add_option("-f,--format", options_.format,
                     "csv or json (default: json for .json/.jsonl, else csv)")
        ->check(CLI::IsMember({"csv", "json"}));
    auto* append = command->add_flag(
        "--append", options_.append,
        "add the records to those already there, in place: programs that share the file "
        "may go on using it");
    auto* replace = command->add_flag(
        "--replace", options_.replace,
        "replace the file's records, in place (refused while another program has the "
        "file open)");
    append->excludes(replace);
    command
        ->add_flag("--resume", options_.resume,
                   "with --append: skip the input's first rows when the file ends with "
                   "their records already (an import run again after it was stopped)")
        ->needs(append);
    command->add_flag("--create", options_.create,
                      "make the file when it does not exist");
    command
        ->add_flag("--allow-empty", options_.allow_empty,
                   "with --replace: let an input without rows empty the file")
        ->needs(replace);
    command
        ->add_flag("--clear-missing", options_.clear_missing,
                   "with --replace: let an input that lacks some of the layout's columns "
                   "clear those fields in every record")
        ->needs(replace);
    command->add_flag("--force", options_.force,
                      "write even when the file's size is not a whole number of the "
                      "layout's records");
    command->add_flag("--check", options_.check,
                      "read and check every row as the import would and list every "
                      "problem with its line; write nothing");
    AddEncodingOption(command, &options_.input_encoding,
                      "code page of the CSV or JSON input, e.g. 1252 for a CSV a "
                      "spreadsheet saved (default: UTF-8)",
                      "--input-encoding");
    return command;
  }
  int Run(const SessionOptions& session, std::ostream& out) override {
    return RunImport(session, options_, out);
  }

 private:
  ImportOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeImportCommand() { return std::make_unique<ImportCommand>(); }

}  // namespace q9dos
