// q9dos export --format sqlite: a DOS file into a table of an SQLite
// database, with typed columns and exact decimals, through the SQL module.
// Built where the SQLite module is; export finds it through a hook that
// main sets, so that the commands' library needs no SQLite.
#ifndef Q9_TOOLS_Q9DOS_EXPORT_SQLITE_H_
#define Q9_TOOLS_Q9DOS_EXPORT_SQLITE_H_

#include <cstdint>
#include <string>

#include "layout/session/driver_session.h"

namespace q9dos {

struct SqliteExport {
  std::string file;
  std::string layout;            // the layout file
  std::string database;          // made when it does not exist
  std::string table;             // empty: the data file's name without its extension
  bool bad_values_null = false;  // a value that cannot be decoded goes in as NULL
};

// Writes every record of the file as a row of a new table; throws
// RecordError. A database that has such a table already is refused.
// Returns the number of records.
using SqliteExporter = uint64_t (*)(const SessionOptions& host,
                                    const SqliteExport& request);

void SetSqliteExporter(SqliteExporter exporter);
// Null in a build without the SQLite module.
SqliteExporter GetSqliteExporter();

uint64_t ExportToSqlite(const SessionOptions& host, const SqliteExport& request);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_EXPORT_SQLITE_H_
