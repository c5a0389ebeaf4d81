#include "sqlite/dos_module.h"

#include <algorithm>
#include <cstring>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/codec/field_codec.h"
#include "sqlite/append_check.h"
#include "sqlite/decimal_text_order.h"
#include "sqlite/dos_scan.h"
#include "sqlite/sql_values.h"
#include "sqlite/stored_tables.h"
#include "sqlite/table_commit.h"
#include "sqlite/utf8_escape.h"

namespace q9dos {

namespace {

int ConnectError(char** message, const std::string& text) {
  *message = sqlite3_mprintf("%s", EscapeNonUtf8("dosfile: " + text).c_str());
  return SQLITE_ERROR;
}

// The columns of a table whose file or layout cannot be opened when a
// database that holds it connects to it: enough to say why and to drop it.
constexpr char kUnavailableSchema[] = "CREATE TABLE x(unavailable HIDDEN)";

// The module arguments as one text, each followed by a unit separator.
std::string ArgumentText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 3; i < argc; ++i) text += std::string(argv[i]) + '\x1f';
  return text;
}

// The key under which the context keeps a table that the connection made.
std::string CreatedTableKey(const std::string& schema, const std::string& table,
                            const std::string& argument_text) {
  return schema + '\x1f' + table + '\x1f' + argument_text;
}

int Connect(sqlite3* db, void* aux, int argc, const char* const* argv,
            sqlite3_vtab** result, char** message, bool creating) {
  auto table = std::make_unique<DosTable>();
  table->db = db;
  table->context = static_cast<DosModuleContext*>(aux);
  table->schema = argv[1];
  table->argument_text = ArgumentText(argc, argv);
  const std::string key = CreatedTableKey(argv[1], argv[2], table->argument_text);
  table->made_here = creating || table->context->created_tables.count(key) > 0;
  std::string schema;
  if (argc <= 3) {
    table->table_function = true;
    schema = kTableFunctionSchema;
  } else {
    TableArguments arguments;
    const std::string why =
        ParseTableArguments(std::vector<std::string>(argv + 3, argv + argc), &arguments);
    if (!why.empty()) return ConnectError(message, why);
    if (arguments.encoding.empty()) arguments.encoding = table->context->default_encoding;
    // A table from a stored schema reaches only allowed folders. Refused
    // here, it is not connected at all: every statement that names it
    // fails with the reason, and once its folder is allowed the next one
    // connects it.
    if (!table->made_here) {
      const std::string refused = StoredTableRefusal(
          db, argv[1], argv[2], table->context->allowed_folders, &arguments);
      if (!refused.empty()) return ConnectError(message, refused);
    }
    try {
      table->source = std::make_unique<DosSource>(table->context->dos, arguments);
    } catch (...) {
      if (creating) return ConnectError(message, DescribeCurrentException());
      table->unavailable = DescribeCurrentException();
    }
    if (table->source != nullptr) {
      NameColumns(table.get());
      schema = TableSchema(*table);
      table->pending = std::make_unique<PendingWrites>(table->source->RecordLength());
    } else {
      schema = kUnavailableSchema;
    }
  }
  const int rc = sqlite3_declare_vtab(db, schema.c_str());
  if (rc != SQLITE_OK)
    return ConnectError(message, "cannot declare the columns: " + schema);
  // Only a statement the user runs may reach a file: a view or trigger
  // stored in a database (someone else's, perhaps) may not, whatever
  // PRAGMA trusted_schema says. This holds for dosfile(...) as well.
  if (sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY) != SQLITE_OK)
    return ConnectError(message, "cannot restrict the table to direct use");
  if (creating && !table->table_function) table->context->created_tables.insert(key);
  *result = &table.release()->base;
  return SQLITE_OK;
}

// Whether the CREATE VIRTUAL TABLE of these arguments is running on `db`:
// SQLite calls xCreate from within it, and xConnect only while it prepares
// a statement. SQLite takes each argument from the statement's text, so
// that text holds them all; a CREATE of anything else does not make a
// table of the stored schema count as made here.
bool CreatingTable(sqlite3* db, int argc, const char* const* argv) {
  for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement != nullptr;
       statement = sqlite3_next_stmt(db, statement)) {
    if (!sqlite3_stmt_busy(statement)) continue;
    const char* sql = sqlite3_sql(statement);
    if (sql == nullptr) continue;
    while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r') ++sql;
    if (sqlite3_strnicmp(sql, "CREATE", 6) != 0) continue;
    const std::string text = sql;
    bool holds_all = true;
    for (int i = 3; i < argc && holds_all; ++i)
      holds_all = text.find(argv[i]) != std::string::npos;
    if (holds_all) return true;
  }
  return false;
}

// xCreate and xConnect both, since SQLite makes a module's table-valued
// form only when they are the same function. CREATE VIRTUAL TABLE needs
// its file and layout to open; a table already in the database connects
// without them, so that it can still be dropped, once its files lie in the
// folders allowed (stored_tables.h).
int DosConnect(sqlite3* db, void* aux, int argc, const char* const* argv,
               sqlite3_vtab** result, char** message) {
  return Connect(db, aux, argc, argv, result, message, CreatingTable(db, argc, argv));
}

int DosDisconnect(sqlite3_vtab* vtab) {
  delete reinterpret_cast<DosTable*>(vtab);
  return SQLITE_OK;
}

// Encodes the columns of `argv` (one value per column) into `record`. A
// column whose value is "unchanged" (UPDATE) keeps its bytes. A value that
// fails leaves the record half written, but a failed record is dropped
// whole.
std::string EncodeColumns(DosTable* table, sqlite3_value** argv, uint8_t* record) {
  const RowCodec& codec = table->source->Codec();
  const RecordLayout& layout = table->source->Layout();
  std::string storage;
  for (size_t i = 0; i < layout.Columns().size(); ++i) {
    sqlite3_value* value = argv[i];
    if (sqlite3_value_nochange(value)) continue;
    const std::string& name = table->column_names[i];
    const bool is_null = sqlite3_value_type(value) == SQLITE_NULL;
    if (const std::string unwritable = codec.Unwritable(i); !unwritable.empty()) {
      if (is_null) continue;
      return "column " + name + " " + unwritable + "; set that field instead";
    }
    if (is_null) {
      codec.WriteCleared(i, record);
      continue;
    }
    const std::string why =
        codec.Write(i, SqlFieldInput(layout.Columns()[i].field, value, &storage), record);
    if (!why.empty()) return codec.Refusal("column " + name, i, why);
  }
  // A digits column given a value sets its decimal with those digits.
  for (size_t k = 0; k < table->digit_columns.size(); ++k) {
    sqlite3_value* value = argv[layout.Columns().size() + k];
    if (sqlite3_value_nochange(value) || sqlite3_value_type(value) == SQLITE_NULL)
      continue;
    const size_t column = table->digit_columns[k];
    const std::string why = codec.Write(
        column, SqlFieldInput(layout.Columns()[column].field, value, &storage), record);
    if (!why.empty())
      return codec.Refusal("column " + table->digit_column_names[k], column, why);
  }
  return "";
}

int DosUpdate(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (!table->unavailable.empty())
    return TableError(table, SQLITE_ERROR, table->unavailable);
  if (table->table_function)
    return TableError(table, SQLITE_READONLY,
                      "the table-valued form dosfile(...) only reads; "
                      "CREATE VIRTUAL TABLE ... USING dosfile(...) to write");
  if (const std::string why = table->source->ReadOnlyReason(); !why.empty())
    return TableError(table, SQLITE_READONLY, why);
  if (argc == 1)
    return TableError(table, SQLITE_CONSTRAINT,
                      "DELETE is refused: a DOS file is a run of records with no "
                      "way to remove one (UPDATE can mark a record instead)");
  try {
    const RecordLayout& layout = table->source->Layout();
    std::vector<uint8_t> record(layout.RecordSize());
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
      if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
        return TableError(table, SQLITE_CONSTRAINT,
                          "INSERT takes no rowid: a new record's rowid is the "
                          "position where it is appended");
      layout.Clear(record.data());
      const std::string why = EncodeColumns(table, argv + 2, record.data());
      if (!why.empty()) return TableError(table, SQLITE_CONSTRAINT, why);
      BorrowedFile file(table->source.get());
      // The file's end as the transaction's first append found it.
      uint64_t end = table->pending->AppendedEnd();
      if (!table->pending->HasAppends()) end = file->Must(OP_BYTES).value;
      const std::string problem =
          AppendProblem(table->source->Arguments().file, end, layout.RecordSize(), 1,
                        IsOpenShared(file.get()));
      if (!problem.empty()) return TableError(table, SQLITE_CONSTRAINT, problem);
      *rowid = table->pending->Append(record.data(), static_cast<uint32_t>(end));
      return SQLITE_OK;
    }
    const sqlite3_int64 position = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_type(argv[1]) != SQLITE_INTEGER ||
        sqlite3_value_int64(argv[1]) != position)
      return TableError(table, SQLITE_CONSTRAINT,
                        "the rowid is the record's byte position and cannot change");
    if (position < 1 || position > UINT32_MAX ||
        !ReadCurrentRecord(table, static_cast<uint32_t>(position), record.data()))
      return TableError(table, SQLITE_CONSTRAINT,
                        "no whole record at position " + std::to_string(position));
    const std::vector<uint8_t> read = record;
    const std::string why = EncodeColumns(table, argv + 2, record.data());
    if (!why.empty()) return TableError(table, SQLITE_CONSTRAINT, why);
    table->pending->Put(static_cast<uint32_t>(position), record.data(), read.data());
    return SQLITE_OK;
  } catch (...) {
    return TableError(table, SQLITE_ERROR, DescribeCurrentException());
  }
}

int DosBegin(sqlite3_vtab*) { return SQLITE_OK; }

int DosSync(sqlite3_vtab* vtab) {
  return CommitPendingWrites(reinterpret_cast<DosTable*>(vtab));
}

int DosEndTransaction(sqlite3_vtab* vtab) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (table->pending) table->pending->Clear();
  table->savepoints.clear();
  table->reads.clear();
  return SQLITE_OK;
}

int DosSavepoint(sqlite3_vtab* vtab, int n) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (table->pending == nullptr || n < 0) return SQLITE_OK;
  table->savepoints.resize(static_cast<size_t>(n) + 1, table->pending->Mark());
  table->savepoints[static_cast<size_t>(n)] = table->pending->Mark();
  return SQLITE_OK;
}

int DosRelease(sqlite3_vtab* vtab, int n) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (n >= 0 && static_cast<size_t>(n) < table->savepoints.size())
    table->savepoints.resize(static_cast<size_t>(n));
  return SQLITE_OK;
}

// SQLite numbers the savepoints inside a transaction from 0; -1 stands for
// the SAVEPOINT that began the transaction, before every write of it.
int DosRollbackTo(sqlite3_vtab* vtab, int n) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (table->pending == nullptr) return SQLITE_OK;
  if (n < 0) {
    table->pending->Clear();
    table->savepoints.clear();
  } else if (static_cast<size_t>(n) < table->savepoints.size()) {
    table->pending->RollbackTo(table->savepoints[static_cast<size_t>(n)]);
  }
  return SQLITE_OK;
}

// A table the connection made keeps its reach under its new name.
int DosRename(sqlite3_vtab* vtab, const char* name) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (table->made_here && !table->table_function)
    table->context->created_tables.insert(
        CreatedTableKey(table->schema, name, table->argument_text));
  return SQLITE_OK;
}

sqlite3_module MakeModule() {
  sqlite3_module module{};
  module.iVersion = 2;
  // xCreate as well as xConnect: the table-valued form dosfile(...) exists
  // by itself, and CREATE VIRTUAL TABLE opens a file that is already there.
  module.xCreate = DosConnect;
  module.xConnect = DosConnect;
  module.xBestIndex = DosBestIndex;
  module.xDisconnect = DosDisconnect;
  module.xDestroy = DosDisconnect;
  module.xOpen = DosOpen;
  module.xClose = DosClose;
  module.xFilter = DosFilter;
  module.xNext = DosNext;
  module.xEof = DosEof;
  module.xColumn = DosColumn;
  module.xRowid = DosRowid;
  module.xUpdate = DosUpdate;
  module.xBegin = DosBegin;
  module.xSync = DosSync;
  module.xCommit = DosEndTransaction;
  module.xRollback = DosEndTransaction;
  module.xRename = DosRename;
  module.xSavepoint = DosSavepoint;
  module.xRelease = DosRelease;
  module.xRollbackTo = DosRollbackTo;
  return module;
}

const sqlite3_module kDosFileModule = MakeModule();

}  // namespace

namespace {

// dos_bad_values(): how many values that could not be decoded the
// connection's tables have read as NULL (bad_values=null).
void BadValuesReadAsNull(sqlite3_context* context, int, sqlite3_value**) {
  const auto* module = static_cast<DosModuleContext*>(sqlite3_user_data(context));
  sqlite3_result_int64(
      context, static_cast<sqlite3_int64>(module->bad_values_read_as_null.size()));
}

}  // namespace

int RegisterDosFileModule(sqlite3* db, DosModuleContext* context,
                          void (*destroy)(void*)) {
  const int rc =
      sqlite3_create_module_v2(db, "dosfile", &kDosFileModule, context, destroy);
  if (rc != SQLITE_OK) return rc;
  // A long decimal's digits column is declared with it.
  if (const int collation = RegisterDecimalCollation(db); collation != SQLITE_OK)
    return collation;
  if (const int counted =
          sqlite3_create_function_v2(db, "dos_bad_values", 0, SQLITE_UTF8, context,
                                     BadValuesReadAsNull, nullptr, nullptr, nullptr);
      counted != SQLITE_OK)
    return counted;
  return RegisterAllowFolder(db, &context->allowed_folders);
}

}  // namespace q9dos
