// q9dos stat: the file's size and record count, a short last record, and
// what the driver answers about the file and its fields (OP_GET_PROP).
#include <charconv>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/codec/field_codec.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/record_options.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/table_text.h"

namespace q9dos {

namespace {

struct StatOptions {
  std::string file;
  RecordSource record;
};

// Property numbers of the host.
constexpr int kPropFieldCount = 29458;  // file: fields; field: group members
constexpr int kPropOptions = 29460;
constexpr int kPropOwner = 29461;
constexpr int kPropName = 29462;
constexpr int kPropLabel = 29463;
constexpr int kPropOem = 29464;
constexpr int kPropElements = 29475;
constexpr int kPropOverlaid = 29476;
constexpr int kPropTypeName = 31745;
constexpr int kPropSize = 31929;
constexpr int kPropMayCreate = 31942;
constexpr int kPropDriverName = 29453;

std::string Property(DosFile* file, int number, int32_t index) {
  return file
      ->Must(OP_GET_PROP, {static_cast<uintptr_t>(index)}, {std::to_string(number)})
      .text;
}

// The file's fields, which the driver answers as decimal text; an empty
// answer is none.
int FieldCount(DosFile* file) {
  const std::string text = Property(file, kPropFieldCount, 0);
  int count = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, count);
  if (!text.empty() && (error != std::errc() || stop != end || count < 0))
    throw RecordError(kErrInvalidData, file->Name() + ": the driver's field count \"" +
                                           text + "\" is not a count");
  return count;
}

std::string YesNo(const std::string& flag) { return flag == "1" ? "yes" : "no"; }

std::string OrNone(const std::string& text) { return text.empty() ? "(none)" : text; }

// The record lengths up to this that divide a file's size are listed when
// no length is given.
constexpr uint64_t kLongestListedLength = 4096;

// What the size says about the record length when none is given.
std::string LengthsThatDivide(uint64_t size) {
  if (size == 0) return "any (the file is empty)";
  std::string lengths;
  for (uint64_t length = 1; length <= kLongestListedLength && length <= size; ++length)
    if (size % length == 0) lengths += std::to_string(length) + " ";
  return lengths + "make whole records (lengths up to " +
         std::to_string(kLongestListedLength) + " listed)";
}

void RunStat(const SessionOptions& host, const std::string& name,
             const RecordSource& record, std::ostream& out) {
  // Without a layout or length the file is read as 1-byte records, and the
  // report lists the lengths that would make whole records instead.
  const bool length_given = !record.layout.empty() || record.record_length != 0;
  RecordSource bytes = record;
  if (!length_given) bytes.record_length = 1;
  RecordLayout layout = LoadRecordSource(bytes);
  DriverSession session(host);
  auto file = session.Declare(name, layout.RecordSize(), layout.Descriptor());
  file->Must(OP_OPEN, {session.OpenMode(kModeRead)});
  DosFile* f = file.get();

  const uint32_t length = layout.RecordSize();
  const uint64_t size = f->Must(OP_BYTES).value;
  const uint64_t records = f->Must(OP_RECORDS).value;
  out << "file           " << f->Must(OP_NAME).text << '\n'
      << "size           " << size << " bytes\n";
  if (!length_given)
    out << "record length  not given (--record-length or --layout gives the records and "
           "fields)\n"
        << "lengths        " << LengthsThatDivide(size) << '\n';
  else
    out << "record length  " << length << " bytes\n"
        << "records        " << records << '\n';
  if (length_given && size % length != 0)
    out << "last record    short: " << size % length << " of " << length
        << " bytes at position " << records * length + 1 << '\n';
  out << "driver         " << Property(f, kPropDriverName, 0) << '\n'
      << "options        " << OrNone(Property(f, kPropOptions, 0)) << '\n'
      << "owner          " << OrNone(Property(f, kPropOwner, 0)) << '\n'
      << "may create     " << YesNo(Property(f, kPropMayCreate, 0)) << '\n'
      << "OEM text       " << YesNo(Property(f, kPropOem, 0)) << '\n';

  const int fields = FieldCount(f);
  out << "fields         " << fields << '\n';
  if (fields == 0) return;
  TextTable table({"#", "NAME", "TYPE", "OFFSET", "SIZE", "ELEMENTS", "MEMBERS",
                   "OVERLAYS", "LABEL"});
  for (int i = 1; i <= fields; ++i) {
    const DescriptorField* field = static_cast<size_t>(i) <= layout.Fields().size()
                                       ? &layout.Fields()[i - 1]
                                       : nullptr;
    std::string label = Property(f, kPropLabel, i);
    std::string field_name = Property(f, kPropName, i);
    if (field_name.empty())
      field_name = label;  // the driver omits a name equal to its label
    std::string type = Property(f, kPropTypeName, i);
    std::string members = Property(f, kPropFieldCount, i);
    std::string overlaid = Property(f, kPropOverlaid, i);
    std::string shown_type = type;
    // The layout's type adds the size or digits; raw bytes are a string
    // to the driver and BYTES(n) to the layout.
    if (field != nullptr &&
        (DescribeFieldType(*field).rfind(type, 0) == 0 || IsRawBytes(*field)))
      shown_type = DescribeFieldType(*field);
    std::string indent(field != nullptr && field->level > 1 ? 2 * (field->level - 1) : 0,
                       ' ');
    table.Add({std::to_string(i), indent + field_name, shown_type,
               field != nullptr ? std::to_string(field->offset) : "",
               Property(f, kPropSize, i), Property(f, kPropElements, i),
               type == "GROUP" ? members : "", overlaid == "0" ? "" : "#" + overlaid,
               label});
  }
  table.Print(out);
}

class StatCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    auto* command =
        app->add_subcommand("stat", "size, records and the driver's view of the fields");
    command->add_option("FILE", options_.file, "DOS file")->required();
    AddRecordOptions(command, &options_.record, /*layout_required=*/false);
    return command;
  }
  int Run(const SessionOptions& session, std::ostream& out) override {
    RunStat(session, options_.file, options_.record, out);
    return 0;
  }

 private:
  StatOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeStatCommand() { return std::make_unique<StatCommand>(); }

}  // namespace q9dos
