// One dosfile table: a DOS file declared to the driver with a layout, the
// files open on it, and the writes of the transaction in progress.
//
// The table keeps its open files between statements (opening costs more
// than a point lookup): a cursor borrows one for its scan, and a second
// cursor at the same time (a join of the table with itself, the read
// behind an UPDATE) opens another, which stays for later use.
//
// Writes wait in PendingWrites until the transaction commits (xSync,
// table_commit.h). A ROLLBACK, or a statement that fails, drops them, so
// nothing of them ever reaches the file.
#ifndef Q9_SQLITE_DOS_TABLE_H_
#define Q9_SQLITE_DOS_TABLE_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "layout/codec/record_layout.h"
#include "layout/codec/row_codec.h"
#include "layout/session/driver_session.h"
#include "sqlite/folder_allow_list.h"
#include "sqlite/pending_writes.h"
#include "sqlite/sqlite_api.h"
#include "sqlite/table_arguments.h"

namespace q9dos {

// What the module keeps for the tables of a connection: the driver's entry
// point, the folders that tables from a stored schema may reach besides
// their database's own (stored_tables.h), and the tables the connection
// made itself (CreatedTableKey), which SQLite may connect to again when it
// reads the schema anew.
struct DosModuleContext {
  DosEntryPoint dos = nullptr;
  // The code page of text fields for tables that name none (encoding=);
  // empty: text is ASCII, other bytes a BLOB.
  std::string default_encoding;
  FolderAllowList allowed_folders;
  std::set<std::string> created_tables;
  // Whether a value that cannot be decoded reads as NULL in a table that
  // does not say (bad_values=), and those that have (file, position,
  // column), for dos_bad_values().
  bool bad_values_null = false;
  std::set<std::tuple<std::string, uint32_t, size_t>> bad_values_read_as_null;
};

// A file and layout opened for reading (and, for a table, writing).
//
// Where the file is shared without a buffer window, every read of a record
// would ask the host the file's size and make a read of its own. There the
// source also opens block handles: the same file declared with a record of
// BlockRecords() records, so that one read or write moves a run of records
// (DosFile's record length is then a multiple of RecordLength()).
class DosSource {
 public:
  // Loads the layout and opens the file once; throws RecordError.
  DosSource(DosEntryPoint dos, const TableArguments& arguments);

  const RecordLayout& Layout() const { return layout_; }
  // How INSERT and UPDATE write values into records of the layout.
  const RowCodec& Codec() const { return codec_; }
  const TableArguments& Arguments() const { return arguments_; }
  uint32_t RecordLength() const { return layout_.RecordSize(); }
  // Records a block handle holds; 1 where the source uses none.
  uint32_t BlockRecords() const { return block_records_; }
  // An open file that no one uses now (opening one more when all are
  // busy); throws RecordError when it cannot be opened. A block handle
  // when `block` and BlockRecords() > 1, else a record handle.
  DosFile* Acquire(bool block = false);
  void Release(DosFile* file);
  // Closes every open file that no one uses, except `keep`. After writes
  // through `keep`, the others' buffer windows and cached sizes may show
  // the file as it was before.
  void CloseIdleFilesExcept(const DosFile* keep);
  // "" when the file is open to write; else why writes are refused: the
  // open mode asked to read and write, and only reading was allowed.
  std::string ReadOnlyReason() const;

 private:
  struct OpenFile {
    std::unique_ptr<DosFile> file;
    bool block;
    bool busy;
  };

  std::unique_ptr<DosFile> Open(uint32_t record_length);

  DosEntryPoint dos_;
  TableArguments arguments_;
  RecordLayout layout_;
  RowCodec codec_;
  std::vector<OpenFile> files_;
  bool read_only_ = false;
  uint32_t block_records_ = 1;
};

// Borrows a file of a source for a scope.
class BorrowedFile {
 public:
  explicit BorrowedFile(DosSource* source, bool block = false)
      : source_(source), file_(source->Acquire(block)) {}
  ~BorrowedFile() { source_->Release(file_); }
  BorrowedFile(const BorrowedFile&) = delete;
  BorrowedFile& operator=(const BorrowedFile&) = delete;
  DosFile* operator->() const { return file_; }
  DosFile* get() const { return file_; }

 private:
  DosSource* source_;
  DosFile* file_;
};

// The table, as SQLite sees it (sqlite3_vtab comes first).
struct DosTable {
  sqlite3_vtab base{};
  sqlite3* db = nullptr;
  DosModuleContext* context = nullptr;
  // The table-valued form dosfile('FILE', 'LAYOUT'): its file comes with
  // each query, so it has no source of its own.
  bool table_function = false;
  std::unique_ptr<DosSource> source;
  // Why a table of the database has no source: its file or layout could
  // not be opened. Every use but DROP TABLE fails with it.
  std::string unavailable;
  std::vector<std::string> column_names;  // SQL names of the layout's columns
  // The hidden digits columns (sql_values.h: NeedsDigitsColumn), which
  // follow the layout's columns: the layout column of each, and its name.
  std::vector<size_t> digit_columns;
  std::vector<std::string> digit_column_names;
  std::unique_ptr<PendingWrites> pending;
  std::vector<size_t> savepoints;  // savepoint number -> pending mark
  // The database's name and the module arguments as SQLite gave them, and
  // whether this connection made the table (or its form dosfile(...)), so
  // that it may reach any file.
  std::string schema;
  std::string argument_text;
  bool made_here = false;
  // The file's own records that the transaction in progress read: the
  // CRC-32 of each one's bytes, by position, as first read. The commit
  // checks them under its locks, so that a change built on a record that
  // another program has changed since fails instead of undoing that change.
  std::unordered_map<uint32_t, uint32_t> reads;
};

// Names the table's columns from its layout: column_names, and the digits
// columns, each the name of its column and "_DIGITS".
void NameColumns(DosTable* table);
// The CREATE TABLE statement that declares the table's columns.
std::string TableSchema(const DosTable& table);
// The schema of the table-valued form.
extern const char kTableFunctionSchema[];
// Its hidden argument columns, in order, after its visible ones.
constexpr int kFunctionVisibleColumns = 2;   // position, record
constexpr int kFunctionArgumentColumns = 5;  // file, layout, mode, options, encoding

// Whether `file` is open shared with other programs, which may write to it
// at any time.
bool IsOpenShared(DosFile* file);

// Sets the table's error message (sqlite3_mprintf'd) and returns `code`.
int TableError(DosTable* table, int code, const std::string& message);

// The record at `position` as it stands in this transaction, into `out`
// (RecordLength() bytes): the pending write there, else the file's record.
// False when there is no whole record there.
bool ReadCurrentRecord(DosTable* table, uint32_t position, uint8_t* out);

// Whether a transaction of the table's connection is in progress, whose
// reads the commit checks. Outside BEGIN ... COMMIT a statement is its own
// transaction, and the originals of its writes cover what it read.
bool InTransaction(const DosTable* table);
// Notes that the transaction in progress read `record`, the file's record
// at `position` (the first read of a position counts).
void NoteRead(DosTable* table, uint32_t position, const uint8_t* record);

// 1-based position of the record at or after `position` on a record
// boundary, for a table of `length`-byte records.
uint32_t AlignUp(uint64_t position, uint32_t length);

}  // namespace q9dos

#endif  // Q9_SQLITE_DOS_TABLE_H_
