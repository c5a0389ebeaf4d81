// One q9dos command, as main() sees it: a subcommand with its own options,
// and the work it does once they are parsed. Each command keeps its options
// in its own file (dump_command.cc, ...); commands.h lists them.
#ifndef Q9_TOOLS_Q9DOS_COMMAND_H_
#define Q9_TOOLS_Q9DOS_COMMAND_H_

#include <CLI/CLI.hpp>

#include <iosfwd>

#include "layout/session/driver_session.h"

namespace q9dos {

class Command {
 public:
  virtual ~Command() = default;

  // Adds the subcommand and its options to `app` and returns the
  // subcommand. Parsing the command line fills the options, so the command
  // must outlive `app`'s parse.
  virtual CLI::App* AddTo(CLI::App* app) = 0;

  // Does the work with the parsed options, the global options in `session`,
  // writing its report to `out`. Returns the exit status: 0, or the
  // command's own verdict (check's 1 for a bad file). Failures throw
  // RecordError, a mistake in the call UsageError (usage_error.h), a failed
  // script line ScriptError (script_error.h).
  virtual int Run(const SessionOptions& session, std::ostream& out) = 0;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_COMMAND_H_
