// q9dos info: the loaded driver's registration record.
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/driver_services.h"
#include "host/opcodes.h"
#include "tools/q9dos/commands.h"

namespace q9dos {

namespace {

// The record's zero-terminated text of at most `size` bytes.
std::string RecordText(const char* text, size_t size) {
  // strnlen stops at the first zero byte or at `size`, whichever comes first. So a field filled to
  // its last byte with no terminator is still read only within its array; for example, an 8-byte
  // name holding ABCDEFGH gives all 8 characters.
  return std::string(text, strnlen(text, size));
}

// Items set out in lines of at most 78 characters, indented by `indent`.
void WrapItems(std::ostream& out, const std::vector<std::string>& items, size_t indent) {
  std::string line;
  for (size_t i = 0; i < items.size(); ++i) {
    // Every item but the last carries a trailing comma, and that comma counts toward the item's
    // width.
    std::string item = items[i] + (i + 1 < items.size() ? "," : "");
    // A line is broken only when it already holds an item, so an item too long for any line still
    // gets a line of its own. Example: indent 14, a 60-character line and a 10-character item give
    // 14+60+1+10 = 85 > 78, so the line is written and the item starts the next one.
    if (!line.empty() && indent + line.size() + 1 + item.size() > 78) {
      out << std::string(indent, ' ') << line << '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  // Writes the last unfinished line; with no items nothing at all is printed, not even an empty
  // line.
  if (!line.empty()) out << std::string(indent, ' ') << line << '\n';
}

void RunInfo(const SessionOptions& host, std::ostream& out) {
  DriverSession session(host);
  const DriverLibrary& library = session.Library();
  const DrvReg& reg = *library.Registration();
  char flags[16];
  // Eight hex digits after 0x plus the terminator take 11 bytes, within the 16 given.
  snprintf(flags, sizeof flags, "0x%08X", RecordU32(reg.flags));

  out << "driver        " << RecordText(reg.driver_name, sizeof reg.driver_name) << '\n'
      << "description   " << RecordText(reg.description, sizeof reg.description) << '\n'
      << "library name  " << RecordText(reg.library_name, sizeof reg.library_name) << '\n'
      << "copyright     " << RecordText(reg.copyright, sizeof reg.copyright) << '\n'
      << "loaded from   " << library.Path() << '\n'
      << "flags         " << flags << '\n'
      << "record sizes  field entry " << RecordU32(reg.field_info_size) << ", key block "
      << RecordU32(reg.kcb_size) << ", memo entry " << RecordU32(reg.memo_size)
      << ", file control block " << RecordU32(reg.fcb_size) << '\n';

  std::vector<std::string> operations;
  for (uint8_t code : library.SupportedOperations()) {
    // A code OpcodeName does not know is still listed, as OP_? followed by its number.
    const char* name = OpcodeName(code);
    operations.push_back(std::string(name != nullptr ? name : "OP_?") + " " +
                         std::to_string(code));
  }
  out << "operations    " << operations.size() << " supported\n";
  // An indent of 14 lines the wrapped items up under the values, since every label such as
  // "operations    " is 14 characters wide.
  WrapItems(out, operations, 14);

  std::vector<std::string> types;
  for (uint8_t code : library.SupportedTypes())
    types.push_back(std::string(drv_GetTypeName(code)) + " " + std::to_string(code));
  out << "field types   " << types.size() << " supported\n";
  WrapItems(out, types, 14);
}

class InfoCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    return app->add_subcommand("info", "the driver's registration record");
  }
  int Run(const SessionOptions& session, std::ostream& out) override {
    RunInfo(session, out);
    // The status is 0 whenever RunInfo returns; anything RunInfo throws passes on to the caller.
    return 0;
  }
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() { return std::make_unique<InfoCommand>(); }

}  // namespace q9dos
