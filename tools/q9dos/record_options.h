// The options of the commands that read records through a layout, and of
// those that read or write them as CSV rows.
#ifndef Q9_TOOLS_Q9DOS_RECORD_OPTIONS_H_
#define Q9_TOOLS_Q9DOS_RECORD_OPTIONS_H_

#include <CLI/CLI.hpp>
#include <string>

#include "tools/q9dos/csv_text.h"
#include "tools/q9dos/record_source.h"

namespace q9dos {

// --layout (required when `layout_required`), --record-length and
// --encoding, filling `record`.
void AddRecordOptions(CLI::App* command, RecordSource* record, bool layout_required);

// An option (`name`, by default --encoding) that takes a code page's name
// into `encoding`, refusing names that are no code page this system
// converts.
void AddEncodingOption(CLI::App* command, std::string* encoding, const std::string& help,
                       const std::string& name = "--encoding");

// --delimiter and --decimal-comma, filling `csv`.
void AddCsvOptions(CLI::App* command, CsvDialect* csv);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_RECORD_OPTIONS_H_
