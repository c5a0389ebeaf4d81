// How q9dos reads its command line beyond what CLI11 does by itself: the
// short help for a bare "q9dos", the unknown command with a suggestion, one
// value per use of an option, the examples and defaults under each
// command's help, and parse errors as UsageError (usage_error.h).
#ifndef Q9_TOOLS_Q9DOS_COMMAND_LINE_H_
#define Q9_TOOLS_Q9DOS_COMMAND_LINE_H_

#include <CLI/CLI.hpp>

#include <string>

namespace q9dos {

// Call once every option is added. Makes each option that gathers several
// values take one value per use ("--table a --table b", or a delimited
// list like "--columns A,B"), so that a positional argument after it stays
// positional; and adds each command's help footer (its defaults and an
// example).
void FinishCommandLine(CLI::App* app);

// The usage line and the list of commands, for "q9dos" without arguments.
std::string ShortHelp(CLI::App* app);

// Parses the arguments. A command name that is none of app's commands, or
// any other mistake, throws UsageError naming the command the user typed;
// a request for help throws CLI::CallForHelp or CLI::CallForAllHelp as
// CLI11 does.
void ParseCommandLine(CLI::App* app, int argc, char** argv);

// The command given on the parsed command line, or "".
std::string ChosenCommand(CLI::App* app);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_COMMAND_LINE_H_
