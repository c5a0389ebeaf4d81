// q9dos: a command-line host that loads the DOS file driver and puts it to
// work on files. See README.md for a tour.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "layout/base/record_error.h"
#include "layout/session/guarded_change.h"
#include "tools/q9dos/binary_stdio.h"
#include "tools/q9dos/command_line.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/export_sqlite.h"
#include "tools/q9dos/global_options.h"
#include "tools/q9dos/script_error.h"
#include "tools/q9dos/stop_signals.h"
#include "tools/q9dos/usage_error.h"
#include "tools/q9dos/version_command.h"

namespace q9dos {

namespace {

using CommandMaker = std::unique_ptr<Command> (*)();

// The commands, in the order of q9dos's help.
constexpr CommandMaker kCommands[] = {
    MakeInfoCommand,   MakeDumpCommand, MakeExportCommand,
    MakeImportCommand, MakeStatCommand, MakeGuessCommand,
    MakeCheckCommand,  MakeDiffCommand, MakeRunCommand,
#ifdef Q9_HAVE_SQL
    MakeSqlCommand,
#endif
};

// A command with the subcommand it added to the app.
struct CommandEntry {
  std::unique_ptr<Command> command;
  CLI::App* subcommand;
};

std::vector<CommandEntry> AddCommands(CLI::App* app) {
  std::vector<CommandEntry> entries;
  for (CommandMaker make : kCommands) {
    std::unique_ptr<Command> command = make();
    CLI::App* subcommand = command->AddTo(app);
    entries.push_back({std::move(command), subcommand});
  }
  return entries;
}

// Runs --version and the command chosen, if any. Returns the command's
// exit status.
int RunChosen(const GlobalOptions& global, const std::vector<CommandEntry>& commands) {
  if (global.version) RunVersion(global.session, Q9_VERSION, std::cout);
  for (const CommandEntry& entry : commands)
    if (entry.subcommand->parsed()) return entry.command->Run(global.session, std::cout);
  return 0;
}

}  // namespace

int Main(int argc, char** argv) {
#ifdef Q9_HAVE_SQL
  SetSqliteExporter(ExportToSqlite);
#endif
  SetBinaryStdio();
  IgnoreFileSizeSignal();
  // Named here, so that help reads "q9dos" whatever path started it
  // ("q9dos.exe" on Windows).
  CLI::App app{
      "q9dos: inspect, dump, export, import and script DOS files through the "
      "DOS file driver",
      "q9dos"};
  app.require_subcommand(0, 1);
  app.fallthrough();  // commands inherit it: global options may follow the command
  GlobalOptions global;
  AddGlobalOptions(&app, &global);
  const std::vector<CommandEntry> commands = AddCommands(&app);

  FinishCommandLine(&app);
  if (argc < 2) {
    std::cerr << ShortHelp(&app);
    return 2;
  }
  try {
    ParseCommandLine(&app, argc, argv);
    if (!global.version && app.get_subcommands().empty())
      throw UsageError("a command is required after the global options");
    CheckOpenMode(global.session.mode, ChosenCommand(&app));
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const UsageError& e) {
    std::cerr << e.Line() << '\n';
    return 2;
  }

  int status = 0;
  try {
    status = RunChosen(global, commands);
  } catch (const UsageError& e) {
    std::cout.flush();
    // Helpers shared by several commands leave the command to the caller.
    const std::string command = e.Command().empty() ? ChosenCommand(&app) : e.Command();
    std::cerr << UsageError(e.what(), command).Line() << '\n';
    return 2;
  } catch (const ChangeStopped& e) {
    std::cout.flush();
    std::cerr << "q9dos: " << e.what() << '\n';
    return 130;
  } catch (const ScriptError& e) {
    std::cout.flush();
    std::cerr << "q9dos: " << e.what() << '\n';
    return 1;
  } catch (...) {
    std::cout.flush();
    std::cerr << "q9dos: " << DescribeCurrentException() << '\n';
    return 1;
  }
  std::cout.flush();
  return std::cout ? status : 1;
}

}  // namespace q9dos

int main(int argc, char** argv) { return q9dos::Main(argc, argv); }
