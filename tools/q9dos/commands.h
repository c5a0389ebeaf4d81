// The q9dos commands, one maker each; main.cc lists them in the order of
// q9dos's help. A command lives in its NAME_command.cc.
#ifndef Q9_TOOLS_Q9DOS_COMMANDS_H_
#define Q9_TOOLS_Q9DOS_COMMANDS_H_

#include <memory>

#include "tools/q9dos/command.h"

namespace q9dos {

std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakeDumpCommand();
std::unique_ptr<Command> MakeExportCommand();
std::unique_ptr<Command> MakeImportCommand();
std::unique_ptr<Command> MakeStatCommand();
std::unique_ptr<Command> MakeGuessCommand();
std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeDiffCommand();
std::unique_ptr<Command> MakeRunCommand();
// Built only where the SQLite module is (Q9_HAVE_SQL).
std::unique_ptr<Command> MakeSqlCommand();

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_COMMANDS_H_
