// q9dos sql: SQL over DOS files. Runs a statement (or a script from
// standard input) on an in-memory SQLite database that has the dosfile
// module (dos_module.h) and the exact sums, with the named tables made
// first:
//
//   q9dos sql "SELECT BRANCH, count(*) FROM customers GROUP BY BRANCH"
//       --table customers=customers.dat:customers.layout   (one command line)
//
// Each table is CREATE VIRTUAL TABLE NAME USING dosfile('FILE', 'LAYOUT')
// with the global --mode (default 0x42), --options, --owner and --oem;
// --encoding names the code page of the text fields of every dosfile table
// that names none itself. Rows print as `dump` prints records: an aligned
// table, CSV or JSON lines. An INSERT, UPDATE or DELETE without RETURNING
// reports the rows it changed ("3 rows changed"): on standard output with
// the table format, on standard error with CSV and JSON, whose output stays
// rows only.
#ifndef Q9_TOOLS_Q9DOS_SQL_COMMAND_H_
#define Q9_TOOLS_Q9DOS_SQL_COMMAND_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "layout/session/driver_session.h"

namespace q9dos {

struct SqlOptions {
  std::string statement;             // empty: a script from standard input
  std::vector<std::string> tables;   // NAME=FILE:LAYOUT
  std::string format = "table";      // table, csv, json
  std::string encoding;              // code page of text fields; empty: ASCII
  std::string bad_values = "error";  // error, null: for tables that do not say
};

void RunSql(const SessionOptions& host, const SqlOptions& options, std::ostream& out);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_SQL_COMMAND_H_
