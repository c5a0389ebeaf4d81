// The q9dos commands. Each writes its report to `out` and throws RecordError
// on failure; main() turns that into one line on stderr and exit status 1.
#ifndef Q9_TOOLS_Q9DOS_COMMANDS_H_
#define Q9_TOOLS_Q9DOS_COMMANDS_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "layout/session/driver_session.h"
#include "tools/q9dos/csv_text.h"

namespace q9dos {

// Where a record's layout comes from: a layout file, or only a length
// (records shown as raw bytes). With both, the length extends the layout's
// record.
struct RecordSource {
  std::string layout;
  uint32_t record_length = 0;
  // The code page of the text fields (text_encoding.h); empty: their bytes
  // as they are.
  std::string encoding;
  // How CSV rows of these records are read and written.
  CsvDialect csv;
};

struct DumpOptions {
  std::string file;
  RecordSource record;
  std::string format = "table";  // table, csv, json, hex
  uint32_t from = 0;             // 1-based position; 0: the start (or end)
  uint64_t count = 0;            // 0: all
  bool backward = false;
  // Columns to show, in this order (column_selection.h). Empty: all in the
  // table, those that own their storage in CSV and JSON lines.
  std::vector<std::string> columns;
};

struct ExportOptions {
  std::string file;
  RecordSource record;
  std::string format = "csv";  // csv, json
  std::string output;          // empty: standard output
  // Columns to write, in this order (column_selection.h). Empty: those
  // that own their storage.
  std::vector<std::string> columns;
  bool include_short = false;  // a short last record too, filled up
};

struct ImportOptions {
  std::string file;
  RecordSource record;
  std::string input;
  std::string format;  // csv, json; empty: from the input's extension
  bool append = false;       // add to the file's records, in place
  bool replace = false;      // replace the file's records
  bool create = false;       // make the file when it does not exist
  bool allow_empty = false;  // with replace: an input without rows empties the file
  bool force = false;        // write into a file that is no whole number of records
};

// The package version of q9dos and the driver library it loads, with that
// library's own description.
void RunVersion(const SessionOptions& host, const char* version, std::ostream& out);
void RunInfo(const SessionOptions& host, std::ostream& out);
void RunDump(const SessionOptions& host, const DumpOptions& options, std::ostream& out);
void RunExport(const SessionOptions& host, const ExportOptions& options, std::ostream& out);
void RunImport(const SessionOptions& host, const ImportOptions& options, std::ostream& out);
void RunStat(const SessionOptions& host, const std::string& file,
             const RecordSource& record, std::ostream& out);
struct RunOptions {
  std::string file;
  RecordSource record;
  std::string script;       // "-" or empty: standard input
  bool keep_going = false;  // run the lines after one that failed
};

// Runs a script of driver operations (script_line.h). A line that fails
// throws ScriptError (script_error.h), at once or, with keep_going, at the
// end.
void RunScript(const SessionOptions& host, const RunOptions& options, std::ostream& out);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_COMMANDS_H_
