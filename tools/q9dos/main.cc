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
#include "layout/record_error.h"
#include "runtime/services/errors.h"
#include "tools/q9dos/commands.h"
#ifdef Q9_HAVE_SQL
#include "tools/q9dos/sql_command.h"
#endif

namespace {

void AddRecordOptions(CLI::App* command, RecordSource* record, bool layout_required) {
  auto* layout = command->add_option("-l,--layout", record->layout,
                                     "record layout file (see README: layout files)");
  auto* length = command->add_option("--record-length", record->record_length,
                                     "record length in bytes (without --layout: raw records;"
                                     " with it: a longer record)");
  if (layout_required) layout->required();
  (void)length;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Bytes in and out as they are: CSV keeps its "\r\n" and a script or
  // import read from standard input is not changed on the way.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  CLI::App app{"q9dos: inspect, dump, export, import and script DOS files through the "
               "DOS file driver"};
  app.require_subcommand(0, 1);
  HostOptions host;
  bool version = false;
  app.add_flag("--version", version,
               "the version of q9dos and the driver library it loads");
  app.add_option("--driver", host.driver,
                 std::string("driver library (default: ") + kDefaultDriverName +
                     " beside q9dos)");
  app.add_option("--mode", host.mode,
                 "open mode passed to OP_OPEN, e.g. 0x42 (default: 0x20 to read, "
                 "0x12 to write)");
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
                       "columns of the table, e.g. ID,NAME (a group stands for its members)")
      ->delimiter(',');
  dump_cmd->add_flag("-b,--backward", dump.backward,
                     "read backward (OP_PREVIOUS) from --from or the end");

  ExportOptions exp;
  auto* export_cmd = app.add_subcommand("export", "write all records as CSV or JSON lines");
  export_cmd->add_option("FILE", exp.file, "DOS file")->required();
  AddRecordOptions(export_cmd, &exp.record, true);
  export_cmd->add_option("-f,--format", exp.format, "csv or json")
      ->check(CLI::IsMember({"csv", "json"}));
  export_cmd->add_option("-o,--output", exp.output, "output file (default: stdout)");

  ImportOptions imp;
  auto* import_cmd = app.add_subcommand(
      "import", "replace (or --append to) a file's records from CSV or JSON lines");
  import_cmd->add_option("FILE", imp.file, "DOS file")->required();
  AddRecordOptions(import_cmd, &imp.record, true);
  import_cmd->add_option("--from", imp.input, "CSV or JSON lines file")->required();
  import_cmd->add_option("-f,--format", imp.format,
                         "csv or json (default: json for .json/.jsonl, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  import_cmd->add_flag("--append", imp.append, "add to the records already there");
  import_cmd->add_flag("--create", imp.create, "make the file when it does not exist");

  std::string stat_file;
  RecordSource stat_record;
  auto* stat_cmd = app.add_subcommand("stat", "size, records and the driver's view of the fields");
  stat_cmd->add_option("FILE", stat_file, "DOS file")->required();
  AddRecordOptions(stat_cmd, &stat_record, false);

  std::string run_file, script;
  RecordSource run_record;
  auto* run_cmd = app.add_subcommand("run", "run a script of driver operations on a file");
  run_cmd->add_option("SCRIPT", script, "script file (default: standard input)");
  run_cmd->add_option("--file", run_file, "the DOS file the script works on")->required();
  AddRecordOptions(run_cmd, &run_record, false);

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

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "q9dos: " << e.what() << ": error "
              << DescribeHostError(kErrInvalidParameter) << " (see q9dos --help)\n";
    return 2;
  }

  if (!version && app.get_subcommands().empty()) {
    std::cerr << "q9dos: a command is required: error "
              << DescribeHostError(kErrInvalidParameter) << " (see q9dos --help)\n";
    return 2;
  }

  try {
    if (version) RunVersion(host, Q9_VERSION, std::cout);
    if (*info) RunInfo(host, std::cout);
    if (*dump_cmd) RunDump(host, dump, std::cout);
    if (*export_cmd) RunExport(host, exp, std::cout);
    if (*import_cmd) RunImport(host, imp, std::cout);
    if (*stat_cmd) RunStat(host, stat_file, stat_record, std::cout);
    if (*run_cmd) RunScript(host, run_file, run_record, script, std::cout);
#ifdef Q9_HAVE_SQL
    if (*sql_cmd) RunSql(host, sql, std::cout);
#endif
  } catch (...) {
    std::cout.flush();
    std::cerr << "q9dos: " << DescribeCurrentException() << '\n';
    return 1;
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
