// q9dos: a command-line host that loads the DOS file driver and puts it to
// work on files. See README.md for a tour.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "host/host_errors.h"
#include "layout/session/open_modes.h"
#include "layout/base/record_error.h"
#include "layout/text/text_encoding.h"
#include "runtime/services/errors.h"
#include "tools/q9dos/check_command.h"
#include "tools/q9dos/command_line.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/guess_command.h"
#include "tools/q9dos/script_error.h"
#include "tools/q9dos/usage_error.h"
#ifdef Q9_HAVE_SQL
#include "tools/q9dos/sql_command.h"
#endif

namespace q9dos {

namespace {

// A --mode that is no open mode is a usage mistake, refused before any
// file is opened.
void CheckOpenMode(const std::string& text, const std::string& command) {
  if (text.empty()) return;
  try {
    ParseOpenMode(text);
  } catch (const RecordError& error) {
    throw UsageError(error.what(), command);
  }
}

void AddRecordOptions(CLI::App* command, RecordSource* record, bool layout_required) {
  auto* layout = command->add_option("-l,--layout", record->layout,
                                     "record layout file (see README: layout files)");
  auto* length = command->add_option("--record-length", record->record_length,
                                     "record length in bytes (without --layout: raw records;"
                                     " with it: a longer record)");
  if (layout_required) layout->required();
  (void)length;
  command->add_option("--encoding", record->encoding,
                      "code page of the text fields, e.g. 850, 1252, latin1: CSV and JSON "
                      "text is UTF-8 (default: text is ASCII, other bytes as hex:...)")
      ->check([](const std::string& name) {
        try {
          TextEncoding encoding(name);
          return std::string();
        } catch (const RecordError& error) {
          return std::string(error.what());
        }
      });
  // The commands that read or write CSV rows.
  const std::string& name = command->get_name();
  if (name != "import" && name != "export" && name != "dump") return;
  command->add_option_function<std::string>(
      "--delimiter",
      [record](const std::string& text) {
        std::string why = ParseCsvDelimiter(text, &record->csv.delimiter);
        if (!why.empty()) throw CLI::ValidationError(why);
      },
      "CSV field delimiter: one character, e.g. ; or tab (default: ,)");
  command->add_flag("--decimal-comma", record->csv.decimal_comma,
                    "CSV decimal and real numbers with a decimal comma, e.g. 12,50");
}

}  // namespace

int Main(int argc, char** argv) {
#if defined(_WIN32)
  // Bytes in and out as they are: CSV keeps its "\r\n" and a script or
  // import read from standard input is not changed on the way.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Named here, so that help reads "q9dos" whatever path started it
  // ("q9dos.exe" on Windows).
  CLI::App app{"q9dos: inspect, dump, export, import and script DOS files through the "
               "DOS file driver",
               "q9dos"};
  app.require_subcommand(0, 1);
  app.fallthrough();  // commands inherit it: global options may follow the command
  SessionOptions host;
  bool version = false;
  app.add_flag("--version", version,
               "the version of q9dos and the driver library it loads");
  app.add_option("--driver", host.driver,
                 std::string("driver library (default: ") + kDefaultDriverName +
                     " beside q9dos)");
  auto* mode = app.add_option(
      "--mode", host.mode,
      "open mode passed to OP_OPEN in hexadecimal, e.g. 0x22: access (0 read, 1 write, "
      "2 both) plus sharing (0x10 deny all, 0x20 deny write, 0x30 deny read, 0x40 deny "
      "none); default: 0x40 to read (dump, export, stat), 0x42 to write beside others "
      "(import --append, run, sql), 0x12 to build a new file (import --create, --replace)");
  auto* shared = app.add_flag_callback(
      "--shared", [&host] { host.mode = "0x42"; },
      "open to read and write beside other programs that share the file too (mode 0x42)");
  auto* exclusive = app.add_flag_callback(
      "--exclusive", [&host] { host.mode = "0x12"; },
      "open to read and write with the file to itself: no other program may open it "
      "(mode 0x12)");
  auto* read_only = app.add_flag_callback(
      "--read-only", [&host] { host.mode = "0x40"; },
      "open only to read, while other programs may read and write it (mode 0x40, how "
      "dump, export and stat open by default)");
  mode->excludes(shared, exclusive, read_only);
  shared->excludes(exclusive, read_only);
  exclusive->excludes(read_only);
  app.add_option("--owner", host.owner, "owner text of the declaration");
  app.add_option("--options", host.options,
                 "driver option text of the declaration, e.g. /FILEBUFFERS=16/QUICKSCAN=ON");
  app.add_flag("--oem", host.oem,
               "declare the OEM attribute: text fields converted OEM<->ANSI");
  app.add_flag("--create-allowed", host.create_allowed,
               "declare that the file may be created (OP_CREATE)");

  auto* info = app.add_subcommand("info", "the driver's registration record");

  DumpOptions dump;
  auto* dump_cmd = app.add_subcommand("dump", "show records");
  dump_cmd->add_option("FILE", dump.file, "DOS file")->required();
  AddRecordOptions(dump_cmd, &dump.record, false);
  dump_cmd->add_option("-f,--format", dump.format, "table, csv, json or hex")
      ->check(CLI::IsMember({"table", "csv", "json", "hex"}));
  dump_cmd->add_option("--from", dump.from, "1-based byte position to start at");
  dump_cmd->add_option("-n,--count", dump.count, "records to show (default: all)");
  dump_cmd->add_option("-c,--columns", dump.columns,
                       "columns to show, in this order, e.g. QTY,NAME or qty,name_first (a "
                       "group stands for its members)")
      ->delimiter(',');
  dump_cmd->add_flag("-b,--backward", dump.backward,
                     "read backward (OP_PREVIOUS) from --from or the last record");

  ExportOptions exp;
  auto* export_cmd = app.add_subcommand("export", "write all records as CSV or JSON lines");
  export_cmd->add_option("FILE", exp.file, "DOS file")->required();
  AddRecordOptions(export_cmd, &exp.record, true);
  export_cmd->add_option("-f,--format", exp.format, "csv or json")
      ->check(CLI::IsMember({"csv", "json"}));
  export_cmd->add_option("-o,--output", exp.output, "output file (default: stdout)");
  export_cmd->add_option("-c,--columns", exp.columns,
                         "columns to write, in this order, e.g. ID,NAME (a group stands "
                         "for its members; default: all that import takes back)")
      ->delimiter(',');
  export_cmd->add_flag("--include-short", exp.include_short,
                       "export a short last record too, filled up as a whole record");

  ImportOptions imp;
  auto* import_cmd = app.add_subcommand(
      "import", "write rows of CSV or JSON lines into a file as records (--append, "
                "--replace or --create)");
  import_cmd->add_option("FILE", imp.file, "DOS file")->required();
  AddRecordOptions(import_cmd, &imp.record, true);
  import_cmd->add_option("--from", imp.input, "CSV or JSON lines file")->required();
  import_cmd->add_option("-f,--format", imp.format,
                         "csv or json (default: json for .json/.jsonl, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  auto* import_append = import_cmd->add_flag(
      "--append", imp.append,
      "add the records to those already there, in place: programs that share the file "
      "may go on using it");
  auto* import_replace = import_cmd->add_flag(
      "--replace", imp.replace,
      "replace the file's records (refused while another program has the file open)");
  import_append->excludes(import_replace);
  import_cmd->add_flag("--create", imp.create, "make the file when it does not exist");
  import_cmd->add_flag("--allow-empty", imp.allow_empty,
                       "with --replace: let an input without rows empty the file")
      ->needs(import_replace);
  import_cmd->add_flag("--force", imp.force,
                       "write even when the file's size is not a whole number of the "
                       "layout's records");

  std::string stat_file;
  RecordSource stat_record;
  auto* stat_cmd = app.add_subcommand("stat", "size, records and the driver's view of the fields");
  stat_cmd->add_option("FILE", stat_file, "DOS file")->required();
  AddRecordOptions(stat_cmd, &stat_record, false);

  GuessOptions guess;
  auto* guess_cmd = app.add_subcommand(
      "guess", "guess a layout for a file that has none, and preview records with it");
  guess_cmd->add_option("FILE", guess.file, "DOS file")->required();
  guess_cmd->add_option("--record-length", guess.record_length,
                        "record length in bytes (default: found from the bytes)");
  guess_cmd->add_option("--fields", guess.fields,
                        "fields already known, e.g. 'ID:ulong@0,NAME:string(28)@4'");
  guess_cmd->add_option("--preview", guess.preview,
                        "records dumped after the layout (default: 5)");

  CheckOptions check;
  auto* check_cmd = app.add_subcommand(
      "check", "check every field of every record against its layout (exit status 1 "
               "when a value or the file's length is bad)");
  check_cmd->add_option("FILE", check.file, "DOS file")->required();
  AddRecordOptions(check_cmd, &check.record, true);
  check_cmd->add_option("-f,--format", check.format, "text or json")
      ->check(CLI::IsMember({"text", "json"}));
  check_cmd->add_option("--limit", check.limit,
                        "problems listed one by one (default: 20; 0: all)");
  check_cmd->add_flag("--allow-nonfinite", check.allow_nonfinite,
                      "take NaN and infinity as values of real fields");

  RunOptions run;
  auto* run_cmd = app.add_subcommand("run", "run a script of driver operations on a file");
  run_cmd->add_option("SCRIPT", run.script, "script file (default: standard input)");
  run_cmd->add_option("--file", run.file, "the DOS file the script works on")->required();
  AddRecordOptions(run_cmd, &run.record, false);
  run_cmd->add_flag("--keep-going", run.keep_going,
                    "run the lines after one that fails or is refused (the exit status "
                    "is still 1)");

#ifdef Q9_HAVE_SQL
  SqlOptions sql;
  auto* sql_cmd = app.add_subcommand(
      "sql", "run SQL (a statement, or a script on standard input) over DOS files");
  sql_cmd->add_option("STATEMENT", sql.statement, "SQL (default: standard input)");
  sql_cmd->add_option("-t,--table", sql.tables,
                      "a table NAME=FILE:LAYOUT (repeat for more)");
  sql_cmd->add_option("-f,--format", sql.format, "table, csv or json")
      ->check(CLI::IsMember({"table", "csv", "json"}));
#endif

  FinishCommandLine(&app);
  if (argc < 2) {
    std::cerr << ShortHelp(&app);
    return 2;
  }
  try {
    ParseCommandLine(&app, argc, argv);
    if (!version && app.get_subcommands().empty())
      throw UsageError("a command is required after the global options");
    CheckOpenMode(host.mode, ChosenCommand(&app));
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const UsageError& e) {
    std::cerr << e.Line() << '\n';
    return 2;
  }

  int status = 0;  // a command's own verdict, as check's
  try {
    if (version) RunVersion(host, Q9_VERSION, std::cout);
    if (*info) RunInfo(host, std::cout);
    if (*dump_cmd) RunDump(host, dump, std::cout);
    if (*export_cmd) RunExport(host, exp, std::cout);
    if (*import_cmd) RunImport(host, imp, std::cout);
    if (*stat_cmd) RunStat(host, stat_file, stat_record, std::cout);
    if (*run_cmd) RunScript(host, run, std::cout);
    if (*check_cmd) status = RunCheck(host, check, std::cout);
    if (*guess_cmd) RunGuess(host, guess, std::cout);
#ifdef Q9_HAVE_SQL
    if (*sql_cmd) RunSql(host, sql, std::cout);
#endif
  } catch (const UsageError& e) {
    std::cout.flush();
    // Helpers shared by several commands leave the command to the caller.
    const std::string command = e.Command().empty() ? ChosenCommand(&app) : e.Command();
    std::cerr << UsageError(e.what(), command).Line() << '\n';
    return 2;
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
