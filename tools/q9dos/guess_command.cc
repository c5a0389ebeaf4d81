// q9dos guess: reads a sample from the start of the file through the
// driver (read-only, shared), finds the record length unless given, guesses
// the fields around those the user pins, and prints the layout with a
// preview of the first records.
#include "tools/q9dos/guess_command.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/field_guess.h"
#include "layout/layout_parser.h"
#include "layout/record_error.h"
#include "layout/record_layout.h"
#include "layout/record_length_guess.h"
#include "layout/record_reader.h"
#include "runtime/records/class_descriptor_builder.h"
#include "tools/q9dos/guess_hints.h"
#include "tools/q9dos/guess_layout_text.h"
#include "tools/q9dos/progress_bar.h"
#include "tools/q9dos/table_text.h"

namespace {

constexpr uint32_t kChunk = 32768;
constexpr size_t kSampleBytes = 4u << 20;
constexpr size_t kMaxSampleRecords = 20000;

// The first bytes of the file, at most kSampleBytes.
std::vector<uint8_t> ReadSample(const HostOptions& host, const std::string& name,
                                uint64_t* file_size) {
  DriverSession session(host);
  auto file = session.Declare(name, kChunk, ClassDescriptorBuilder().RecordSize(kChunk).Build());
  file->Must(OP_OPEN, {session.OpenMode(kModeRead)});
  *file_size = file->Must(OP_BYTES).value;
  const uint64_t wanted = std::min<uint64_t>(*file_size, kSampleBytes);
  std::vector<uint8_t> sample;
  ProgressBar progress("guess", wanted);
  RecordReader reader(file.get(), /*from=*/0, /*backward=*/false);
  while (sample.size() < wanted && reader.Next()) {
    const uint8_t* bytes = file->Host().Record();
    sample.insert(sample.end(), bytes, bytes + reader.BytesRead());
    progress.Update(sample.size(), sample.size());
  }
  progress.Finish(sample.size());
  return sample;
}

// The first records decoded with the layout, as comment lines.
std::string Preview(const std::string& layout_text, const std::vector<uint8_t>& sample,
                    uint32_t length, uint32_t records) {
  const ParsedLayout parsed = ParseLayout(layout_text, "guessed layout");
  if (!parsed.error.empty())
    throw RecordError(kErrInvalidParameter, "the guessed layout does not parse: " + parsed.error);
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

void RunGuess(const HostOptions& host, const GuessOptions& options, std::ostream& out) {
  std::vector<GuessedField> pinned = ParseFieldHints(options.fields, options.record_length);
  uint64_t file_size = 0;
  const std::vector<uint8_t> sample = ReadSample(host, options.file, &file_size);
  if (file_size == 0)
    throw RecordError(kErrInvalidParameter, options.file + ": the file is empty: no record "
                                                           "structure found");
  RecordLengthGuess length;
  if (options.record_length != 0) {
    length.length = options.record_length;
    length.confidence = 1;
  } else {
    length = GuessRecordLength(sample.data(), sample.size(), file_size);
    if (length.length == 0)
      throw RecordError(kErrInvalidParameter,
                        options.file + ": no record structure found (give --record-length)");
    pinned = ParseFieldHints(options.fields, length.length);
  }
  if (length.length > sample.size())
    throw RecordError(kErrInvalidParameter,
                      options.file + ": the record length " + std::to_string(length.length) +
                          " is more than the file's " + std::to_string(file_size) + " bytes");
  const size_t records = std::min(sample.size() / length.length, kMaxSampleRecords);
  const std::vector<GuessedField> fields =
      GuessFields(sample.data(), records, length.length, pinned);
  const std::string text =
      LayoutText(options.file, length, options.record_length != 0, fields);
  out << text;
  if (options.preview > 0) out << Preview(text, sample, length.length, options.preview);
}
