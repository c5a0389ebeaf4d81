// q9dos check: every record of a file read through its layout and every
// field checked for a value of its type (layout/guess/field_problem.h), with the
// file's length a whole number of records.
#ifndef Q9_TOOLS_Q9DOS_CHECK_COMMAND_H_
#define Q9_TOOLS_Q9DOS_CHECK_COMMAND_H_

#include <cstdint>
#include <iosfwd>
#include <string>

#include "layout/session/driver_session.h"
#include "tools/q9dos/record_source.h"

namespace q9dos {

struct CheckOptions {
  std::string file;
  RecordSource record;
  std::string format = "text";   // text, json
  uint64_t limit = 20;           // problems reported one by one; 0: all
  bool allow_nonfinite = false;  // NaN and infinity are values of real fields
};

// Writes the report to `out`. Returns the exit status: 0 when every field
// of every record holds a value and the file is a whole number of records,
// 1 otherwise. A file or layout that cannot be read throws RecordError.
int RunCheck(const SessionOptions& host, const CheckOptions& options, std::ostream& out);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_CHECK_COMMAND_H_
