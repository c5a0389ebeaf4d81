// q9dos run: a script of driver operations (script_line.h) on one file,
// printing what each returns. Operations that fail print their error and
// the script goes on; a line that cannot be read stops it.
#include <fstream>
#include <iostream>
#include <string>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/hex_text.h"
#include "layout/record_error.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/script_line.h"

namespace {

constexpr uint32_t kScriptOpenMode = 0x42;

bool IsColumn(const std::string& name, const void* context) {
  return static_cast<const RecordLayout*>(context)->FindColumn(name) >= 0;
}

bool ReadsRecord(int32_t op) {
  return op == OP_GET || op == OP_GET_LEN || op == OP_NEXT ||
         op == OP_PREVIOUS || op == OP_REGET;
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
    if (value.find(' ') != std::string::npos || value.empty()) value = "\"" + value + "\"";
    text += (c > 0 ? " " : "") + layout.Columns()[c].name + "=" + value;
  }
  return text;
}

}  // namespace

void RunScript(const HostOptions& host, const std::string& name,
               const RecordSource& record, const std::string& script,
               std::ostream& out) {
  RecordLayout layout = LoadRecordSource(record);
  std::ifstream file_in;
  if (!script.empty() && script != "-") {
    file_in.open(script);
    if (!file_in) throw RecordError(kErrFileNotFound, script + ": cannot read it");
  }
  std::istream& in = script.empty() || script == "-" ? std::cin : file_in;
  const std::string source = script.empty() || script == "-" ? "stdin" : script;

  DriverSession session(host);
  auto file = session.Declare(name, layout.RecordSize(), layout.Descriptor());
  layout.Clear(file->Host().Record());  // as a program's record starts
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    ScriptLine line;
    std::string why = ParseScriptLine(text, IsColumn, &layout, &line);
    if (!why.empty())
      throw RecordError(kErrInvalidParameter, source + ":" + std::to_string(number) + ": " + why);
    if (line.opcode < 0) continue;
    if ((line.opcode == OP_OPEN || line.opcode == OP_SHARE) && line.values.empty())
      line.values.push_back(session.OpenMode(kScriptOpenMode));
    for (const auto& [field, value] : line.fields) {
      std::string bad = layout.Encode(static_cast<size_t>(layout.FindColumn(field)), value,
                                      file->Host().Record());
      if (!bad.empty())
        throw RecordError(kErrInvalidData, source + ":" + std::to_string(number) + ": " + bad);
    }
    CallResult result = file->Call(line.opcode, line.values, line.strings);
    out << number << ": " << OpcodeName(line.opcode) << " -> ";
    if (result.error != 0)
      out << "error " << result.Message();
    else
      out << "ok";
    if (HasValue(line.opcode)) out << "  value=" << result.value;
    if (result.has_text) out << "  text=" << Printable(result.text);
    if (ReadsRecord(line.opcode) && result.error == 0)
      out << "  at " << file->Host().Fcb()->position + 1 << "\n   " << RecordText(layout, file->Host().Record(),
                                    file->Host().Fcb()->last_bytes);
    out << '\n';
  }
}
