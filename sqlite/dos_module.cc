#include "sqlite/dos_module.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/field_codec.h"
#include "layout/record_error.h"
#include "sqlite/column_names.h"
#include "sqlite/dos_scan.h"
#include "sqlite/sql_values.h"

namespace {

int ConnectError(char** message, const std::string& text) {
  *message = sqlite3_mprintf("%s", ("dosfile: " + text).c_str());
  return SQLITE_ERROR;
}

int DosConnect(sqlite3* db, void* aux, int argc, const char* const* argv,
               sqlite3_vtab** result, char** message) {
  auto table = std::make_unique<DosTable>();
  table->db = db;
  table->context = static_cast<DosModuleContext*>(aux);
  std::string schema;
  if (argc <= 3) {
    table->table_function = true;
    schema = kTableFunctionSchema;
  } else {
    TableArguments arguments;
    const std::string why = ParseTableArguments(
        std::vector<std::string>(argv + 3, argv + argc), &arguments);
    if (!why.empty()) return ConnectError(message, why);
    try {
      table->source = std::make_unique<DosSource>(table->context->dos, arguments);
    } catch (...) {
      return ConnectError(message, DescribeCurrentException());
    }
    const RecordLayout& layout = table->source->Layout();
    std::vector<std::string> columns;
    for (const Column& c : layout.Columns()) columns.push_back(c.name);
    table->column_names = SqlColumnNames(columns);
    schema = TableSchema(layout, table->column_names);
    table->pending = std::make_unique<PendingWrites>(layout.RecordSize());
  }
  const int rc = sqlite3_declare_vtab(db, schema.c_str());
  if (rc != SQLITE_OK) return ConnectError(message, "cannot declare the columns: " + schema);
  *result = &table.release()->base;
  return SQLITE_OK;
}

int DosDisconnect(sqlite3_vtab* vtab) {
  delete reinterpret_cast<DosTable*>(vtab);
  return SQLITE_OK;
}

// Encodes the columns of `argv` (one value per column) into `record`. A
// column whose value is "unchanged" (UPDATE) keeps its bytes.
std::string EncodeColumns(DosTable* table, sqlite3_value** argv, uint8_t* record) {
  const RecordLayout& layout = table->source->Layout();
  std::vector<uint8_t> cleared;
  for (size_t i = 0; i < layout.Columns().size(); ++i) {
    sqlite3_value* value = argv[i];
    if (sqlite3_value_nochange(value)) continue;
    const Column& column = layout.Columns()[i];
    const std::string& name = table->column_names[i];
    const bool is_null = sqlite3_value_type(value) == SQLITE_NULL;
    if (column.overlay) {
      if (is_null) continue;
      return "column " + name + " lies over another field; set that field instead";
    }
    if (is_null) {
      if (cleared.empty()) {
        cleared.resize(layout.RecordSize());
        layout.Clear(cleared.data());
      }
      memcpy(record + column.offset, cleared.data() + column.offset,
             column.field.elem_size);
      continue;
    }
    // A value that fails leaves the record half written, but a failed
    // record is dropped whole.
    const std::string why = EncodeSqlValue(column.field, value, record + column.offset);
    if (!why.empty())
      return "column " + name + " (" + DescribeFieldType(column.field) + "): " + why;
  }
  return "";
}

int DosUpdate(sqlite3_vtab* vtab, int argc, sqlite3_value** argv,
              sqlite3_int64* rowid) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (table->table_function)
    return TableError(table, SQLITE_READONLY,
                      "the table-valued form dosfile(...) only reads; "
                      "CREATE VIRTUAL TABLE ... USING dosfile(...) to write");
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
      uint32_t end = 0;
      if (!table->pending->HasAppends()) {
        BorrowedFile file(table->source.get());
        end = static_cast<uint32_t>(file->Must(OP_BYTES).value);
      }
      *rowid = table->pending->Append(record.data(), end);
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
    const std::string why = EncodeColumns(table, argv + 2, record.data());
    if (!why.empty()) return TableError(table, SQLITE_CONSTRAINT, why);
    table->pending->Put(static_cast<uint32_t>(position), record.data());
    return SQLITE_OK;
  } catch (...) {
    return TableError(table, SQLITE_ERROR, DescribeCurrentException());
  }
}

int DosBegin(sqlite3_vtab*) { return SQLITE_OK; }

// Writes the transaction's records: appends with OP_ADD, rewrites with
// OP_PUT_POS (at the position an append really got, for a record appended
// in this transaction), then OP_FLUSH.
int DosSync(sqlite3_vtab* vtab) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (table->table_function || table->pending->Empty()) return SQLITE_OK;
  try {
    BorrowedFile file(table->source.get());
    std::map<uint32_t, uint32_t> appended_at;  // predicted -> real position
    for (const PendingWrites::Write& write : table->pending->Writes()) {
      memcpy(file->Host().Record(), write.record.data(), write.record.size());
      if (write.append) {
        file->Must(OP_ADD);
        appended_at[write.position] = file->Host().Fcb()->position + 1;
      } else {
        auto real = appended_at.find(write.position);
        const uint32_t position = real != appended_at.end() ? real->second : write.position;
        file->Must(OP_PUT_POS, {position});
      }
    }
    file->Must(OP_FLUSH);
    return SQLITE_OK;
  } catch (...) {
    return TableError(table, SQLITE_IOERR,
                      "commit: " + DescribeCurrentException() +
                          " (records written before the failure stay in the file)");
  }
}

int DosEndTransaction(sqlite3_vtab* vtab) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (table->pending) table->pending->Clear();
  table->savepoints.clear();
  return SQLITE_OK;
}

int DosSavepoint(sqlite3_vtab* vtab, int n) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (table->table_function || n < 0) return SQLITE_OK;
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

int DosRollbackTo(sqlite3_vtab* vtab, int n) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (table->table_function || n < 0) return SQLITE_OK;
  if (static_cast<size_t>(n) < table->savepoints.size())
    table->pending->RollbackTo(table->savepoints[static_cast<size_t>(n)]);
  return SQLITE_OK;
}

int DosRename(sqlite3_vtab*, const char*) { return SQLITE_OK; }

sqlite3_module MakeModule() {
  sqlite3_module module{};
  module.iVersion = 2;
  // xCreate and xConnect alike: the table-valued form dosfile(...) exists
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

int RegisterDosFileModule(sqlite3* db, DosModuleContext* context,
                          void (*destroy)(void*)) {
  return sqlite3_create_module_v2(db, "dosfile", &kDosFileModule, context, destroy);
}
