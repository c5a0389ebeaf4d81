// The q9dos commands. Each writes its report to `out` and throws RecordError
// on failure; main() turns that into one line on stderr and exit status 1.
#ifndef Q9_TOOLS_Q9DOS_COMMANDS_H_
#define Q9_TOOLS_Q9DOS_COMMANDS_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "layout/driver_session.h"

// Where a record's layout comes from: a layout file, or only a length
// (records shown as raw bytes). With both, the length extends the layout's
// record.
struct RecordSource {
  std::string layout;
  uint32_t record_length = 0;
};

struct DumpOptions {
  std::string file;
  RecordSource record;
  std::string format = "table";  // table, csv, json, hex
  uint32_t from = 0;             // 1-based position; 0: the start (or end)
  uint64_t count = 0;            // 0: all
  bool backward = false;
  // Columns to show (table only); a group's or dimensioned field's name
  // stands for all its columns. Empty: all.
  std::vector<std::string> columns;
};

struct ExportOptions {
  std::string file;
  RecordSource record;
  std::string format = "csv";  // csv, json
  std::string output;          // empty: standard output
};

struct ImportOptions {
  std::string file;
  RecordSource record;
  std::string input;
  std::string format;  // csv, json; empty: from the input's extension
  bool append = false;
  bool create = false;
};

// The package version of q9dos and the driver library it loads, with that
// library's own description.
void RunVersion(const HostOptions& host, const char* version, std::ostream& out);
void RunInfo(const HostOptions& host, std::ostream& out);
void RunDump(const HostOptions& host, const DumpOptions& options, std::ostream& out);
void RunExport(const HostOptions& host, const ExportOptions& options, std::ostream& out);
void RunImport(const HostOptions& host, const ImportOptions& options, std::ostream& out);
void RunStat(const HostOptions& host, const std::string& file,
             const RecordSource& record, std::ostream& out);
// Runs a script of driver operations (script_runner.h) from `script`, or
// from standard input when it is "-" or empty.
void RunScript(const HostOptions& host, const std::string& file,
               const RecordSource& record, const std::string& script,
               std::ostream& out);

#endif  // Q9_TOOLS_Q9DOS_COMMANDS_H_
