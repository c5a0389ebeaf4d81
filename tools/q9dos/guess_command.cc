// q9dos guess: reads the start of the file through the driver (read-only,
// shared) and finds the record length from it unless given, then guesses
// the fields, around those the user pins, from records taken across the
// whole file in bounded memory, and prints the layout with a preview of the
// first records.
#include "tools/q9dos/guess_command.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "layout/guess/field_guess.h"
#include "layout/guess/record_length_guess.h"
#include "layout/session/record_reader.h"
#include "runtime/records/class_descriptor_builder.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/guess_hints.h"
#include "tools/q9dos/guess_layout_text.h"
#include "tools/q9dos/progress_bar.h"
#include "tools/q9dos/table_text.h"

namespace q9dos {

namespace {

constexpr uint32_t kChunk = 32768;
constexpr size_t kSampleBytes = 4u << 20;
constexpr size_t kHeadBytes = 256u << 10;  // for the record length and the preview
constexpr size_t kStretches = 64;          // places across a large file
constexpr size_t kMaxSampleRecords = 20000;

// The file, open read-only and shared, read in stretches at any position.
class SampleReader {
 public:
  SampleReader(const SessionOptions& host, const std::string& name) : session_(host) {
    file_ = session_.Declare(name, kChunk,
                             ClassDescriptorBuilder().RecordSize(kChunk).Build());
    file_->Must(OP_OPEN, {session_.OpenMode(kModeRead)});
    size_ = file_->Must(OP_BYTES).value;
  }
  uint64_t Size() const { return size_; }

  // Appends up to `bytes` bytes from the 0-based offset `from` to `out`.
  void Read(uint64_t from, size_t bytes, std::vector<uint8_t>* out) {
    RecordReader reader(file_.get(), static_cast<uint32_t>(from + 1), /*backward=*/false);
    size_t got = 0;
    while (got < bytes && reader.Next()) {
      const uint8_t* chunk = file_->Host().Record();
      const size_t take = std::min<size_t>(reader.BytesRead(), bytes - got);
      out->insert(out->end(), chunk, chunk + take);
      got += take;
    }
  }

 private:
  DriverSession session_;
  std::unique_ptr<DosFile> file_;
  uint64_t size_ = 0;
};

// Whole records from across the file, at most kSampleBytes and
// kMaxSampleRecords of them: the
// whole file when it is small, else kStretches runs of records spread
// evenly from its start to its end, so that fields that fill up late in
// a file are seen too.
std::vector<uint8_t> SampleRecords(SampleReader& reader, uint32_t length) {
  std::vector<uint8_t> records;
  const uint64_t count = reader.Size() / length;
  if (count * length <= kSampleBytes && count <= kMaxSampleRecords) {
    reader.Read(0, static_cast<size_t>(count * length), &records);
    return records;
  }
  const uint64_t per_stretch = std::max<uint64_t>(
      1, std::min<uint64_t>(kSampleBytes / length, kMaxSampleRecords) / kStretches);
  ProgressBar progress("guess", kStretches);
  for (size_t i = 0; i < kStretches; ++i) {
    const uint64_t first = count / kStretches * i;
    reader.Read(first * length, static_cast<size_t>(per_stretch * length), &records);
    progress.Update(i + 1, i + 1);
  }
  progress.Finish(kStretches);
  return records;
}

// The first records decoded with the layout, as comment lines.
std::string Preview(const std::string& layout_text, const std::vector<uint8_t>& sample,
                    uint32_t length, uint32_t records) {
  const ParsedLayout parsed = ParseLayout(layout_text, "guessed layout");
  if (!parsed.error.empty())
    throw RecordError(kErrInvalidParameter,
                      "the guessed layout does not parse: " + parsed.error);
  const RecordLayout layout(parsed.descriptor);
  std::vector<std::string> header{"POS"};
  for (const Column& column : layout.Columns()) header.push_back(column.name);
  TextTable table(header);
  const uint64_t available = sample.size() / length;
  for (uint64_t r = 0; r < std::min<uint64_t>(records, available); ++r) {
    std::vector<std::string> row{std::to_string(r * length + 1)};
    for (size_t c = 0; c < layout.Columns().size(); ++c)
      row.push_back(layout.Decode(c, sample.data() + r * length));
    table.Add(std::move(row));
  }
  std::ostringstream printed;
  table.Print(printed);
  std::istringstream lines(printed.str());
  std::string line, commented = "# preview: the first records with this layout\n";
  while (std::getline(lines, line)) commented += "# " + line + '\n';
  return commented;
}

}  // namespace

void RunGuess(const SessionOptions& host, const GuessOptions& options,
              std::ostream& out) {
  std::vector<GuessedField> pinned =
      ParseFieldHints(options.fields, options.record_length);
  SampleReader reader(host, options.file);
  const uint64_t file_size = reader.Size();
  if (file_size == 0)
    throw RecordError(kErrInvalidParameter, options.file +
                                                ": the file is empty: no record "
                                                "structure found");
  std::vector<uint8_t> head;
  reader.Read(0, static_cast<size_t>(std::min<uint64_t>(file_size, kHeadBytes)), &head);
  RecordLengthGuess length;
  if (options.record_length != 0) {
    length.length = options.record_length;
    length.confidence = 1;
  } else {
    length = GuessRecordLength(head.data(), head.size(), file_size);
    if (length.length == 0)
      throw RecordError(
          kErrInvalidParameter,
          options.file + ": no record structure found (give --record-length)");
    pinned = ParseFieldHints(options.fields, length.length);
  }
  if (length.length > file_size)
    throw RecordError(kErrInvalidParameter, options.file + ": the record length " +
                                                std::to_string(length.length) +
                                                " is more than the file's " +
                                                std::to_string(file_size) + " bytes");
  const std::vector<uint8_t> sample = SampleRecords(reader, length.length);
  const size_t records = std::min(sample.size() / length.length, kMaxSampleRecords);
  const std::vector<GuessedField> fields =
      GuessFields(sample.data(), records, length.length, pinned);
  const std::string text =
      LayoutText(options.file, length, options.record_length != 0, fields);
  out << text;
  if (options.preview > 0) out << Preview(text, head, length.length, options.preview);
}

namespace {

class GuessCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    auto* command = app->add_subcommand(
        "guess", "guess a layout for a file that has none, and preview records with it");
    command->add_option("FILE", options_.file, "DOS file")->required();
    command->add_option("--record-length", options_.record_length,
                        "record length in bytes (default: found from the bytes)");
    command->add_option("--fields", options_.fields,
                        "fields already known, e.g. 'ID:ulong@0,NAME:string(28)@4'");
    command->add_option("--preview", options_.preview,
                        "records dumped after the layout (default: 5)");
    return command;
  }
  int Run(const SessionOptions& session, std::ostream& out) override {
    RunGuess(session, options_, out);
    return 0;
  }

 private:
  GuessOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeGuessCommand() { return std::make_unique<GuessCommand>(); }

}  // namespace q9dos
