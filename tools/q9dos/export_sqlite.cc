/*
 * Copies every record of a DOS file into a new table of an SQLite database. ExportToSqlite opens
 * the driver session and the database, registers the dosfile module with the driver's entry, and
 * mounts the file as a temporary virtual table opened to read. It derives the new table's columns
 * from that table, then creates and fills the new table in one transaction. Target wraps the
 * connection and turns SQLite failures into a RecordError that names the database path.
 */
#include "tools/q9dos/export_sqlite.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "host/host_errors.h"
#include "layout/base/record_error.h"
#include "sqlite/dos_module.h"
#include "tools/q9dos/sqlite_text.h"

namespace q9dos {

namespace {

class Target {
 public:
  explicit Target(const std::string& path) : path_(path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Stored before the check: SQLite returns a handle that holds the error message even when the
    // open fails, and a null one only when memory ran out.
    db_.reset(raw);
    if (rc != SQLITE_OK)
      throw RecordError(kErrAccessDenied,
                        path + ": cannot open or make the database: " +
                            (raw != nullptr ? sqlite3_errmsg(raw) : "out of memory"));
  }
  sqlite3* Get() const { return db_.get(); }
  void Run(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
      return;
    const std::string why = message != nullptr ? message : sqlite3_errmsg(db_.get());
    sqlite3_free(message);
    throw RecordError(kErrInvalidData, path_ + ": " + why);
  }
  // The columns of `table` in `schema`: name, declared type, hidden.
  struct Column {
    std::string name, type;
    bool hidden;
  };
  std::vector<Column> Columns(const std::string& schema, const std::string& table) {
    std::vector<Column> columns;
    sqlite3_stmt* raw = nullptr;
    const std::string sql =
        "PRAGMA " + QuotedName(schema) + ".table_xinfo(" + QuotedName(table) + ")";
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
      throw RecordError(kErrInvalidData, path_ + ": " + sqlite3_errmsg(db_.get()));
    // Columns 1, 2 and 6 of table_xinfo are the name, the declared type and the hidden flag. A
    // table that does not exist gives no rows, so the result is empty.
    while (sqlite3_step(raw) == SQLITE_ROW)
      columns.push_back({reinterpret_cast<const char*>(sqlite3_column_text(raw, 1)),
                         reinterpret_cast<const char*>(sqlite3_column_text(raw, 2)),
                         sqlite3_column_int(raw, 6) != 0});
    sqlite3_finalize(raw);
    return columns;
  }

 private:
  std::string path_;
  Database db_;
};

}  // namespace

uint64_t ExportToSqlite(const SessionOptions& host, const SqliteExport& request) {
  DriverSession session(host);
  DosModuleContext context;
  context.dos = session.Library().Entry();
  context.bad_values_null = request.bad_values_null;
  // Declared after session and context, so it is destroyed before them while the module it
  // registers still holds &context.
  Target target(request.database);
  if (RegisterDosFileModule(target.Get(), &context, nullptr) != SQLITE_OK)
    throw RecordError(kErrInvalidData, request.database + ": cannot register the module");
  const std::string table = request.table.empty()
                                ? std::filesystem::path(request.file).stem().string()
                                : request.table;
  if (!target.Columns("main", table).empty())
    throw RecordError(kErrAlreadyExists, request.database + ": it has a table " + table +
                                             " already; name another with --table");
  target.Run("CREATE VIRTUAL TABLE temp.q9dos_source USING dosfile(" +
             QuotedText(request.file) + ", " + QuotedText(request.layout) +
             ", mode=0x40)");
  // A decimal that a REAL cannot hold goes in as the text of its digits.
  const std::vector<Target::Column> columns = target.Columns("temp", "q9dos_source");
  std::set<std::string> digits;
  for (const Target::Column& c : columns)
    if (c.hidden) digits.insert(c.name);
  std::string create, select;
  for (const Target::Column& c : columns) {
    if (c.hidden) continue;
    // A decimal field AMOUNT with a hidden AMOUNT_DIGITS column becomes "AMOUNT" TEXT in the new
    // table and is filled from AMOUNT_DIGITS; other columns keep their declared type and are
    // selected by name.
    const bool exact = digits.count(c.name + "_DIGITS") > 0;
    create += (create.empty() ? "" : ", ") + QuotedName(c.name) + " " +
              (exact ? std::string("TEXT") : c.type);
    select +=
        (select.empty() ? "" : ", ") + QuotedName(exact ? c.name + "_DIGITS" : c.name);
  }
  target.Run("BEGIN");
  try {
    target.Run("CREATE TABLE main." + QuotedName(table) + " (" + create + ")");
    target.Run("INSERT INTO main." + QuotedName(table) + " SELECT " + select +
               " FROM temp.q9dos_source");
    target.Run("COMMIT");
  } catch (...) {
    // Run is not used here, so a failing rollback cannot throw over the error being rethrown.
    sqlite3_exec(target.Get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  // COMMIT does not change the changes count, so this is the number of rows the INSERT added.
  const sqlite3_int64 rows = sqlite3_changes64(target.Get());
  target.Run("DROP TABLE temp.q9dos_source");
  return static_cast<uint64_t>(rows);
}

}  // namespace q9dos
