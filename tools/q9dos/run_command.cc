// q9dos run: a script of driver operations (script_line.h) on one file,
// printing what each returns. A line that fails (the driver reports an
// error) or that q9dos refuses (it cannot be read, names a field the layout
// lacks, or puts without a current record) stops the script, unless
// --keep-going runs the rest; either way the run fails when any line did.
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/hex_text.h"
#include "layout/base/name_suggestion.h"
#include "layout/base/record_error.h"
#include "layout/base/record_fit.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/current_record.h"
#include "tools/q9dos/distinct_files.h"
#include "tools/q9dos/record_options.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/script_error.h"
#include "tools/q9dos/script_line.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

struct RunOptions {
  std::string file;
  RecordSource record;
  std::string script;       // "-" or empty: standard input
  bool keep_going = false;  // run the lines after one that failed
};

constexpr uint32_t kScriptOpenMode = 0x42;

bool IsColumn(const std::string& name, const void* context) {
  return static_cast<const RecordLayout*>(context)->FindColumn(name) >= 0;
}

bool ReadsRecord(int32_t op) {
  return op == OP_GET || op == OP_GET_LEN || op == OP_NEXT || op == OP_PREVIOUS ||
         op == OP_REGET;
}

bool HasValue(int32_t op) {
  return op == OP_EOF || op == OP_POINTER || op == OP_RECORDS || op == OP_BYTES ||
         op == OP_KEY_INDEX || op == OP_DRIVER_ENTRY || op == OP_SEND;
}

std::string Printable(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E)
      return HexValue(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return "\"" + text + "\"";
}

std::string RecordText(const RecordLayout& layout, const uint8_t* record,
                       uint32_t bytes) {
  if (layout.Columns().empty()) return HexValue(record, bytes);
  std::string text;
  for (size_t c = 0; c < layout.Columns().size(); ++c) {
    std::string value = layout.Decode(c, record);
    if (value.find(' ') != std::string::npos || value.empty())
      value = "\"" + value + "\"";
    text += (c > 0 ? " " : "") + layout.Columns()[c].name + "=" + value;
  }
  return text;
}

std::vector<std::string> ColumnNames(const RecordLayout& layout) {
  std::vector<std::string> names;
  for (const Column& column : layout.Columns()) names.push_back(column.name);
  return names;
}

// The record as the line's FIELD=VALUE words make it, into `record` (a copy
// of the record buffer, so that a refused line leaves the buffer as it
// was). Returns "" or why the line is refused.
std::string SetFields(const RecordLayout& layout, const ScriptLine& line,
                      std::vector<uint8_t>* record) {
  for (const auto& [field, value] : line.fields) {
    if (layout.Columns().empty())
      return "the record has no fields to set (" + field + "=...): give its --layout";
    int column;
    try {
      column = layout.FindColumn(field);
    } catch (const RecordError& e) {
      return e.what();
    }
    if (column < 0)
      return "the layout has no field \"" + field + "\"" +
             DidYouMean(field, ColumnNames(layout));
    std::string bad = layout.Encode(static_cast<size_t>(column), value, record->data());
    if (!bad.empty()) return bad;
  }
  return "";
}

// Counts the lines that fail and stops the script at the first unless it
// is to keep going.
class FailureLog {
 public:
  FailureLog(std::string source, bool keep_going)
      : source_(std::move(source)), keep_going_(keep_going) {}

  void Failed(int number, const std::string& why) {
    if (failures_++ == 0) first_ = source_ + ":" + std::to_string(number) + ": " + why;
    if (!keep_going_)
      throw ScriptError(first_ + "; the script stops there (--keep-going runs the rest)");
  }

  // Throws when any line failed.
  void Finish() const {
    if (failures_ == 0) return;
    throw ScriptError(source_ + ": " + std::to_string(failures_) +
                      (failures_ == 1 ? " line" : " lines") + " failed, the first " +
                      first_);
  }

 private:
  std::string source_;
  bool keep_going_;
  int failures_ = 0;
  std::string first_;
};

void RunScript(const SessionOptions& host, const RunOptions& options, std::ostream& out) {
  if (options.record.layout.empty() && options.record.record_length == 0)
    throw UsageError("give the record's --layout or its --record-length", "run");
  RecordLayout layout = LoadRecordSource(options.record);
  const bool from_stdin = options.script.empty() || options.script == "-";
  RefuseOutputThatIsInput("run", "--file " + options.file, options.file,
                          {{"the script", from_stdin ? "" : options.script},
                           {"the layout", options.record.layout}});
  std::ifstream file_in;
  if (!from_stdin) {
    file_in.open(options.script);
    if (!file_in)
      throw RecordError(kErrFileNotFound, options.script + ": cannot read it");
  }
  std::istream& in = from_stdin ? std::cin : file_in;
  FailureLog failures(from_stdin ? "stdin" : options.script, options.keep_going);

  DriverSession session(host);
  auto file = session.Declare(options.file, layout.RecordSize(), layout.Descriptor());
  HostFile& dos = file->Host();
  layout.Clear(dos.Record());  // as a program's record starts
  CurrentRecord current;
  bool opened = false;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    ScriptLine line;
    std::string why = ParseScriptLine(text, IsColumn, &layout, &line);
    if (!why.empty()) {
      out << number << ": refused: " << why << '\n';
      failures.Failed(number, why);
      continue;
    }
    if (line.opcode < 0) continue;
    const std::string name = OpcodeName(line.opcode);
    if (line.opcode == OP_PUT && !current.Valid())
      why =
          "no current record to put back (get, next, previous or reget one first; "
          "put_pos writes at a position)";
    std::vector<uint8_t> record(dos.Record(), dos.Record() + dos.RecordLen());
    if (why.empty()) why = SetFields(layout, line, &record);
    if (!why.empty()) {
      out << number << ": " << name << " -> refused: " << why << '\n';
      failures.Failed(number, name + ": " + why);
      continue;
    }
    memcpy(dos.Record(), record.data(), record.size());

    if ((line.opcode == OP_OPEN || line.opcode == OP_SHARE) && line.values.empty())
      line.values.push_back(session.OpenMode(kScriptOpenMode));
    CallResult result = file->Call(line.opcode, line.values, line.strings);
    current.After(line.opcode, line.values, result, dos.Fcb());
    out << number << ": " << name << " -> ";
    if (result.error != 0)
      out << "error " << result.Message();
    else
      out << "ok";
    if (HasValue(line.opcode)) out << "  value=" << result.value;
    if (result.has_text) out << "  text=" << Printable(result.text);
    if (ReadsRecord(line.opcode) && result.error == 0)
      out << "  at " << dos.Fcb()->position + 1 << "\n   "
          << RecordText(layout, dos.Record(), dos.Fcb()->last_bytes);
    out << '\n';
    if (result.error != 0) {
      out.flush();
      failures.Failed(number, name + ": error " + result.Message());
      continue;
    }
    if ((line.opcode == OP_OPEN || line.opcode == OP_SHARE) && !opened) {
      opened = true;
      // Writing through a layout that does not fit the file puts records
      // where the file's own program never reads them.
      std::string misfit =
          RecordFitProblem(options.file, dos.Fcb()->file_size, layout.RecordSize());
      if (!misfit.empty()) {
        out.flush();
        std::cerr << "q9dos: warning: " << misfit << '\n';
      }
    }
  }
  failures.Finish();
}

class RunCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    auto* command =
        app->add_subcommand("run", "run a script of driver operations on a file");
    command->add_option("SCRIPT", options_.script,
                        "script file (default: standard input)");
    command->add_option("--file", options_.file, "the DOS file the script works on")
        ->required();
    AddRecordOptions(command, &options_.record, /*layout_required=*/false);
    command->add_flag("--keep-going", options_.keep_going,
                      "run the lines after one that fails or is refused (the exit status "
                      "is still 1)");
    return command;
  }
  int Run(const SessionOptions& session, std::ostream& out) override {
    RunScript(session, options_, out);
    return 0;
  }

 private:
  RunOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeRunCommand() { return std::make_unique<RunCommand>(); }

}  // namespace q9dos
