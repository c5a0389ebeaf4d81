// q9dos import: rows of CSV or JSON lines written as records with OP_ADD.
//
// The records go to a new file beside the target (a copy of it with
// --append), created with OP_CREATE and filled through the driver; only
// when every row has been written does that file replace the target. A
// failed import therefore leaves the target as it was.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/record_error.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/progress_bar.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/row_source.h"

namespace fs = std::filesystem;

namespace {

RowFormat FormatOf(const ImportOptions& options) {
  if (!options.format.empty()) return ParseRowFormat(options.format);
  const std::string ext = fs::path(options.input).extension().string();
  return ext == ".json" || ext == ".jsonl" ? RowFormat::kJson : RowFormat::kCsv;
}

// The column of each name of a row; throws on a name that is no column or
// a column that lies over another field.
size_t ColumnFor(const RecordLayout& layout, const std::string& name,
                 const std::string& where) {
  int column = layout.FindColumn(name);
  if (column < 0)
    throw RecordError(kErrInvalidData, where + ": \"" + name + "\" is not a field of the layout");
  if (layout.Columns()[static_cast<size_t>(column)].overlay)
    throw RecordError(kErrInvalidData, where + ": field " + name +
                                        " lies over another field; give that field instead");
  return static_cast<size_t>(column);
}

// Removes the work file unless the import got as far as renaming it.
class WorkFile {
 public:
  explicit WorkFile(const fs::path& target)
      : path_(target.string() + ".q9import-" + std::to_string(getpid())) {}
  ~WorkFile() {
    std::error_code ignored;
    if (!kept_) fs::remove(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  fs::path path_;
  bool kept_ = false;
};

}  // namespace

void RunImport(const HostOptions& host, const ImportOptions& options,
               std::ostream& out) {
  RowFormat format = FormatOf(options);
  RecordLayout layout = LoadRecordSource(options.record);
  if (layout.Columns().empty())
    throw RecordError(kErrInvalidParameter, "import needs a --layout with fields");

  std::ifstream in(options.input, std::ios::binary);
  if (!in)
    throw RecordError(errno == ENOENT ? kErrFileNotFound : kErrAccessDenied,
                   options.input + ": cannot read it");
  std::error_code error;
  const uint64_t input_size = fs::file_size(options.input, error);

  const fs::path target(options.file);
  const bool exists = fs::exists(target, error);
  if (error)
    throw RecordError(HostErrorOf(error, options.file),
                   options.file + ": cannot look it up: " + error.message());
  if (!exists && !options.create)
    throw RecordError(kErrFileNotFound,
                   options.file + ": no such file (--create makes a new one)");

  DriverSession session(host);
  WorkFile work(target);
  if (options.append && exists) {
    fs::copy_file(target, work.Path(), fs::copy_options::overwrite_existing, error);
    if (error)
      throw RecordError(kErrAccessDenied, options.file + ": cannot copy it: " + error.message());
  }
  uint64_t count = 0;
  {
    auto file = session.Declare(work.Path().string(), layout.RecordSize(),
                                layout.Descriptor(), kDeclMayCreate);
    if (!(options.append && exists)) file->Must(OP_CREATE);
    file->Must(OP_OPEN, {session.OpenMode(kModeReadWrite)});

    ProgressBar progress("import", input_size);
    uint8_t* record = file->Host().Record();
    std::string problem = ReadRows(
        in, format,
        [&](const NamedValues& values, uint64_t line) {
          const std::string where = options.input + ":" + std::to_string(line);
          layout.Clear(record);
          std::set<size_t> seen;
          for (const auto& [name, text] : values) {
            size_t column = ColumnFor(layout, name, where);
            if (!seen.insert(column).second)
              throw RecordError(kErrInvalidData, where + ": field " + name + " given twice");
            std::string why = layout.Encode(column, text, record);
            if (!why.empty()) throw RecordError(kErrInvalidData, where + ": " + why);
          }
          file->Must(OP_ADD);
          ++count;
        },
        [&](uint64_t bytes) { progress.Update(bytes, count); });
    if (!problem.empty()) throw RecordError(kErrInvalidData, options.input + ": " + problem);
    file->Must(OP_CLOSE);
    progress.Finish(count);
  }
  if (exists) {
    // The new file keeps the target's permissions when they can be read
    // and set; otherwise it has the ones it was created with.
    const fs::file_status status = fs::status(target, error);
    if (!error) fs::permissions(work.Path(), status.permissions(), error);
  }
  fs::rename(work.Path(), target, error);
  if (error)
    throw RecordError(kErrAccessDenied, options.file + ": cannot replace it: " + error.message());
  work.Keep();
  out << "imported " << count << " records into " << options.file << '\n';
}
