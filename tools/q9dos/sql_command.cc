/*
 * Runs SQL over DOS files through SQLite. Each --table NAME=FILE:LAYOUT becomes a CREATE VIRTUAL
 * TABLE using the dosfile module and runs in an in-memory database before the user's SQL. RunSql
 * sets up the driver session and the module context and registers the module and exact sums. It
 * then gives the statement, or all of standard input, to RunScript, which prepares the statements
 * one after another and hands each to RunStatement for table, CSV or JSON output. SQLite failures
 * pass through ThrowSqlError as RecordError, and values the module read as NULL are counted on
 * standard error at the end.
 */
#include "tools/q9dos/sql_command.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>

#include "host/host_errors.h"
#include "layout/base/hex_text.h"
#include "layout/base/record_error.h"
#include "layout/codec/field_value.h"
#include "sqlite/dos_module.h"
#include "sqlite/exact_sums.h"
#include "sqlite/stored_tables.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/csv_text.h"
#include "tools/q9dos/record_options.h"
#include "tools/q9dos/sqlite_text.h"
#include "tools/q9dos/table_text.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

// Lets Statement finalize a prepared statement even when RunStatement throws part way through its
// rows.
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// An SQLite failure as RecordError. A message that ends in a host error the
// driver reported ("...: error 2 (file not found)") keeps that error.
[[noreturn]] void ThrowSqlError(const std::string& message) {
  // The whole message must match and the text in parentheses may hold no parentheses: "t: open:
  // error 5 (access denied)" throws error 5 with "sql: t: open"; anything else gets kInvalidData.
  static const std::regex kHostError(R"(^(.*): error (\d+) \([^()]*\)$)");
  std::smatch match;
  if (std::regex_match(message, match, kHostError))
    throw RecordError(std::stoi(match[2].str()), "sql: " + match[1].str());
  throw RecordError(kErrInvalidData, "sql: " + message);
}

// CREATE VIRTUAL TABLE for "NAME=FILE:LAYOUT".
std::string TableStatement(const SessionOptions& host, const std::string& table) {
  // '=' is found from the left and ':' from the right, so the file may hold colons:
  // "t=C:\x.dat:lay.txt" gives name t, file C:\x.dat, layout lay.txt. The checks refuse an empty
  // name, file or layout and a colon only before '='.
  const size_t equals = table.find('=');
  const size_t colon = table.rfind(':');
  if (equals == std::string::npos || colon == std::string::npos || colon < equals ||
      equals == 0 || colon == equals + 1 || colon + 1 == table.size())
    throw UsageError("--table \"" + table + "\" is not NAME=FILE:LAYOUT", "sql");
  const std::string name = table.substr(0, equals);
  // The name goes between double quotes in the SQL, so a quote in it is refused.
  if (name.find('"') != std::string::npos)
    throw UsageError("--table name \"" + name + "\" has a quote", "sql");
  std::string sql = "CREATE VIRTUAL TABLE \"" + name + "\" USING dosfile(" +
                    QuotedText(table.substr(equals + 1, colon - equals - 1)) + ", " +
                    QuotedText(table.substr(colon + 1));
  // Session options are added as module arguments only when they are set.
  if (!host.mode.empty()) sql += ", mode=" + QuotedText(host.mode);
  if (!host.options.empty()) sql += ", options=" + QuotedText(host.options);
  if (!host.owner.empty()) sql += ", owner=" + QuotedText(host.owner);
  if (host.oem) sql += ", oem=1";
  return sql + ")";
}

// NULL gives an empty cell and a blob its hex text.
std::string CellText(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
      return "";
    case SQLITE_BLOB:
      return HexValue(static_cast<const uint8_t*>(sqlite3_column_blob(statement, column)),
                      static_cast<size_t>(sqlite3_column_bytes(statement, column)));
    case SQLITE_FLOAT: {
      // The fewest digits that read back as the REAL, as export writes a
      // real: SQLite's own text has 15 and loses the last of a real8. A
      // decimal of up to 15 digits shows as itself either way.
      const double value = sqlite3_column_double(statement, column);
      // Infinity and NaN keep SQLite's own text.
      if (!std::isfinite(value))
        return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      std::string text = ShortestDoubleText(value);
      // A real whose shortest text has no point or exponent, such as 3, becomes 3.0, so it does
      // not read as an integer.
      if (text.find_first_of(".e") == std::string::npos) text += ".0";
      return text;
    }
    default:
      return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  }
}

// Integers become JSON numbers, NULL a JSON null, and text and blobs strings as in CellText.
nlohmann::ordered_json CellJson(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
      return nullptr;
    case SQLITE_INTEGER:
      return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT: {
      // JSON has no infinity, which stays text.
      const std::string text = CellText(statement, column);
      // Parsing the CellText digits keeps the same shortest form; with exceptions off, text that
      // is not JSON, such as an infinity, is discarded and kept as a string.
      auto number = nlohmann::ordered_json::parse(text, nullptr, false);
      return number.is_discarded() ? nlohmann::ordered_json(text) : number;
    }
    default:
      return CellText(statement, column);
  }
}

// The statement's first word in capitals, after blanks and comments.
std::string FirstWord(const char* sql) {
  for (;;) {
    while (isspace(static_cast<unsigned char>(*sql))) ++sql;
    if (sql[0] == '-' && sql[1] == '-') {
      while (*sql != 0 && *sql != '\n') ++sql;
    } else if (sql[0] == '/' && sql[1] == '*') {
      const char* end = strstr(sql + 2, "*/");
      if (end == nullptr) return "";
      sql = end + 2;
    } else {
      break;
    }
  }
  std::string word;
  while (isalpha(static_cast<unsigned char>(*sql)))
    word += static_cast<char>(toupper(static_cast<unsigned char>(*sql++)));
  return word;
}

// Whether the statement writes rows and shows none: SQLite then counts
// the rows it changed in sqlite3_changes64.
bool ChangesRows(sqlite3_stmt* statement) {
  // A statement that reads only, or that returns columns (INSERT ... RETURNING), gets no count.
  // WITH is let through for a CTE in front of a write; WITH ... SELECT is read-only and already
  // ruled out.
  if (sqlite3_stmt_readonly(statement) || sqlite3_column_count(statement) > 0)
    return false;
  const std::string word = FirstWord(sqlite3_sql(statement));
  return word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "REPLACE" ||
         word == "WITH";
}

// Runs one prepared statement and prints its rows.
void RunStatement(sqlite3* db, sqlite3_stmt* statement, const std::string& format,
                  std::ostream& out) {
  const int columns = sqlite3_column_count(statement);
  std::vector<std::string> names;
  for (int c = 0; c < columns; ++c) names.push_back(sqlite3_column_name(statement, c));
  TextTable table(names);
  // The CSV header is written before any row, so a query with no rows still prints it.
  if (format == "csv" && columns > 0) WriteCsvRow(out, names);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (format == "json") {
      nlohmann::ordered_json row = nlohmann::ordered_json::object();
      for (int c = 0; c < columns; ++c) row[names[c]] = CellJson(statement, c);
      out << row.dump() << '\n';
      continue;
    }
    std::vector<std::string> cells;
    for (int c = 0; c < columns; ++c) cells.push_back(CellText(statement, c));
    if (format == "csv")
      WriteCsvRow(out, cells);
    else
      table.Add(std::move(cells));
  }
  // A step error after some rows throws with the CSV or JSON rows already written.
  if (rc != SQLITE_DONE) ThrowSqlError(sqlite3_errmsg(db));
  // The table is printed only after the last row, so a failed step prints none of it.
  if (format == "table" && columns > 0) table.Print(out);
  if (ChangesRows(statement)) {
    const sqlite3_int64 changed = sqlite3_changes64(db);
    (format == "table" ? out : std::cerr)
        << changed << (changed == 1 ? " row" : " rows") << " changed\n";
  }
}

void RunScript(sqlite3* db, const std::string& script, const std::string& format,
               std::ostream& out) {
  const char* rest = script.c_str();
  while (*rest != 0) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // With -1, SQLite reads up to the NUL, and `tail` points just past the first statement; a
    // failure stops the script, and the earlier statements have already run.
    if (sqlite3_prepare_v2(db, rest, -1, &raw, &tail) != SQLITE_OK)
      ThrowSqlError(sqlite3_errmsg(db));
    Statement statement(raw);
    rest = tail;
    // A null statement means only blanks or a comment were left.
    if (statement == nullptr) continue;  // blanks or a comment
    RunStatement(db, statement.get(), format, out);
  }
}

}  // namespace

void RunSql(const SessionOptions& host, const SqlOptions& options, std::ostream& out) {
  // RunSql checks the format itself instead of relying on the command-line check.
  if (options.format != "table" && options.format != "csv" && options.format != "json")
    throw UsageError("format \"" + options.format + "\" is not table, csv or json",
                     "sql");
  // Every --table is checked before standard input is read, so a malformed one fails first.
  std::vector<std::string> creates;
  for (const std::string& table : options.tables)
    creates.push_back(TableStatement(host, table));
  std::string script = options.statement;
  if (script.empty())
    script.assign(std::istreambuf_iterator<char>(std::cin),
                  std::istreambuf_iterator<char>());

  DriverSession session(host);
  DosModuleContext context;
  context.dos = session.Library().Entry();
  context.default_encoding = options.encoding;
  AllowFoldersFromEnvironment(&context.allowed_folders);
  context.bad_values_null = options.bad_values == "null";
  sqlite3* raw = nullptr;
  // SQLite can return a handle even when opening fails; it is held in a Database before the throw.
  if (sqlite3_open(":memory:", &raw) != SQLITE_OK) {
    Database failed(raw);
    throw RecordError(kErrNotEnoughMemory, "sql: cannot open an in-memory database");
  }
  Database db(raw);
  // Both registrations come before any CREATE VIRTUAL TABLE runs.
  if (RegisterDosFileModule(db.get(), &context, nullptr) != SQLITE_OK ||
      RegisterExactSums(db.get()) != SQLITE_OK)
    ThrowSqlError(sqlite3_errmsg(db.get()));
  // The table statements produce no rows, so the format passed for them does not matter.
  for (const std::string& create : creates) RunScript(db.get(), create, "table", out);
  RunScript(db.get(), script, options.format, out);
  if (const size_t bad = context.bad_values_read_as_null.size(); bad > 0) {
    // Flushing the output first puts the note after the rows.
    out.flush();
    std::cerr << "q9dos: sql: " << bad << (bad == 1 ? " value" : " values")
              << " that could not be decoded read as NULL\n";
  }
}

namespace {

class SqlCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    auto* command = app->add_subcommand(
        "sql", "run SQL (a statement, or a script on standard input) over DOS files");
    command->add_option("STATEMENT", options_.statement, "SQL (default: standard input)");
    command->add_option("-t,--table", options_.tables,
                        "a table NAME=FILE:LAYOUT (repeat for more)");
    command->add_option("-f,--format", options_.format, "table, csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}));
    command
        ->add_option("--bad-values", options_.bad_values,
                     "a value that cannot be decoded (a decimal with a bad digit): error "
                     "fails the statement naming its record and field, null reads it as "
                     "NULL and counts it")
        ->check(CLI::IsMember({"error", "null"}));
    AddEncodingOption(command, &options_.encoding,
                      "code page of the text fields of every table that names none "
                      "(encoding=), e.g. 850, 1252: SQL text is UTF-8");
    return command;
  }
  int Run(const SessionOptions& session, std::ostream& out) override {
    RunSql(session, options_, out);
    return 0;
  }

 private:
  SqlOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeSqlCommand() { return std::make_unique<SqlCommand>(); }

}  // namespace q9dos
