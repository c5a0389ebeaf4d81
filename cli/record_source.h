// Turns a RecordSource into the layout q9dos declares files with.
#ifndef Q9_CLI_RECORD_SOURCE_H_
#define Q9_CLI_RECORD_SOURCE_H_

#include "cli/commands.h"
#include "cli/record_layout.h"

// Throws CliError when there is neither a layout nor a length, or the
// layout file cannot be read or built.
RecordLayout LoadRecordSource(const RecordSource& source);

#endif  // Q9_CLI_RECORD_SOURCE_H_
