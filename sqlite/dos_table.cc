/*
 * Holds a table's file source and the helpers around it. DosSource checks the layout, opens the
 * DOS file through the driver and keeps a pool of open handles that cursors borrow and hand back;
 * block handles of several records are pooled apart from record handles. The free functions name
 * the layout's columns for SQL, build the CREATE TABLE text, set error messages, align positions
 * to record boundaries, and read one record as the transaction sees it, noting a checksum of each
 * file read for the commit.
 */
#include "sqlite/dos_table.h"

#include <cstring>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/crc32.h"
#include "layout/base/record_error.h"
#include "layout/codec/layout_parser.h"
#include "layout/session/record_blocks.h"
#include "sqlite/column_names.h"
#include "sqlite/decimal_text_order.h"
#include "sqlite/sql_values.h"
#include "sqlite/utf8_escape.h"

namespace q9dos {

const char kTableFunctionSchema[] =
    "CREATE TABLE x(position INTEGER, record TEXT, file HIDDEN, layout HIDDEN, "
    "mode HIDDEN, options HIDDEN, encoding HIDDEN)";

namespace {

// The encoding is set before the checks. A layout with no bytes or no fields is refused, so a
// DosSource never has a RecordLength() of zero.
RecordLayout LoadLayout(const std::string& path, const std::string& encoding) {
  RecordLayout layout(LoadLayoutFile(path));
  if (!encoding.empty())
    layout.SetTextEncoding(std::make_shared<const TextEncoding>(encoding));
  if (layout.RecordSize() == 0)
    throw RecordError(kErrInvalidParameter,
                      "layout " + path + ": the record has no bytes");
  if (layout.Columns().empty())
    throw RecordError(kErrInvalidParameter,
                      "layout " + path + ": the record has no fields");
  return layout;
}

}  // namespace

DosSource::DosSource(DosEntryPoint dos, const TableArguments& arguments)
    : dos_(dos),
      arguments_(arguments),
      layout_(LoadLayout(arguments.layout, arguments.encoding)),
      codec_(layout_) {
  // The first handle is a record handle, pooled idle from the start, and its kind of opening
  // decides whether block handles are used at all.
  files_.push_back({Open(RecordLength()), false, false});
  if (ReadsBetterInBlocks(*files_[0].file))
    block_records_ = q9dos::BlockRecords(RecordLength());
}

std::unique_ptr<DosFile> DosSource::Open(uint32_t record_length) {
  FileDeclaration declaration;
  declaration.name = arguments_.file;
  declaration.owner = arguments_.owner;
  declaration.options = arguments_.options;
  declaration.attributes = arguments_.oem ? kDeclOem : 0;
  declaration.record_len = record_length;
  // The module decodes the fields itself; the driver needs them only to
  // convert text between character sets. Without them it clears a record
  // before each read with one fill rather than field by field.
  if (arguments_.oem) declaration.class_desc = layout_.Descriptor();
  auto file = std::make_unique<DosFile>(dos_, std::move(declaration));
  uint32_t mode = arguments_.mode;
  // Once an open fell back to reading, later opens ask only to read instead of being denied again.
  if (read_only_) mode = (mode & ~kAccessMask) | kAccessRead;
  CallResult opened = file->Call(OP_OPEN, {mode});
  // A file the user may only read still serves every query that only
  // reads; writes are then refused (ReadOnlyReason).
  if (opened.error == kErrAccessDenied && (mode & kAccessMask) == kAccessReadWrite) {
    opened = file->Call(OP_OPEN, {(mode & ~kAccessMask) | kAccessRead});
    if (opened.error == 0) read_only_ = true;
  }
  file->Check(OP_OPEN, opened);
  return file;
}

DosFile* DosSource::Acquire(bool block) {
  // With block_records_ at 1, a block request becomes a record request and shares the record
  // handles.
  block = block && block_records_ > 1;
  for (OpenFile& open : files_) {
    if (!open.busy && open.block == block) {
      open.busy = true;
      return open.file.get();
    }
  }
  // For example, 128-byte records with 16 block records declare a new block handle with 2048-byte
  // records. It joins the pool already busy.
  const uint32_t length = RecordLength() * (block ? block_records_ : 1);
  files_.push_back({Open(length), block, true});
  return files_.back().file.get();
}

void DosSource::Release(DosFile* file) {
  for (OpenFile& open : files_)
    if (open.file.get() == file) open.busy = false;
}

void DosSource::CloseIdleFilesExcept(const DosFile* keep) {
  // Walks down from the end, so erasing entry i shifts only entries already visited.
  for (size_t i = files_.size(); i-- > 0;) {
    if (files_[i].busy || files_[i].file.get() == keep) continue;
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::string DosSource::ReadOnlyReason() const {
  if (!read_only_) return "";
  return arguments_.file +
         " may only be read (opening it to write was denied), "
         "so the table takes no INSERT or UPDATE";
}

void NameColumns(DosTable* table) {
  const std::vector<Column>& columns = table->source->Layout().Columns();
  std::vector<std::string> wanted;
  for (const Column& c : columns) wanted.push_back(c.name);
  table->digit_columns.clear();
  for (size_t i = 0; i < columns.size(); ++i)
    if (NeedsDigitsColumn(columns[i].field)) table->digit_columns.push_back(i);
  // The visible names first, so that a digits name never takes one of them.
  std::vector<std::string> names = SqlColumnNames(wanted);
  for (size_t i : table->digit_columns) wanted.push_back(names[i] + "_DIGITS");
  names = SqlColumnNames(wanted);
  // The first columns.size() names are the visible ones; the rest are the digits names, in
  // digit_columns order.
  table->column_names.assign(names.begin(), names.begin() + columns.size());
  table->digit_column_names.assign(names.begin() + columns.size(), names.end());
}

std::string TableSchema(const DosTable& table) {
  const RecordLayout& layout = table.source->Layout();
  std::string sql = "CREATE TABLE x(";
  for (size_t i = 0; i < table.column_names.size(); ++i) {
    if (i > 0) sql += ", ";
    sql +=
        "\"" + table.column_names[i] + "\" " + DeclaredSqlType(layout.Columns()[i].field);
  }
  for (const std::string& name : table.digit_column_names)
    sql += ", \"" + name + "\" TEXT HIDDEN COLLATE " + kDecimalCollation;
  return sql + ")";
}

bool IsOpenShared(DosFile* file) {
  return (file->Host().Fcb()->io_flags & kIoShared) != 0;
}

int TableError(DosTable* table, int code, const std::string& message) {
  sqlite3_free(table->base.zErrMsg);
  // The message goes through "%s", so a '%' in a file name is printed, not read as a format.
  table->base.zErrMsg =
      sqlite3_mprintf("%s", EscapeNonUtf8("dosfile: " + message).c_str());
  return code;
}

uint32_t AlignUp(uint64_t position, uint32_t length) {
  // Positions 0 and 1 are both the first record. With 100-byte records, 150 gives (149+99)/100 = 2
  // records, so 201; 101 gives 1 record, so 101. Results past UINT32_MAX are clamped.
  if (position <= 1) return 1;
  const uint64_t records = (position - 1 + length - 1) / length;
  const uint64_t aligned = records * length + 1;
  return aligned > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(aligned);
}

bool ReadCurrentRecord(DosTable* table, uint32_t position, uint8_t* out) {
  const uint32_t length = table->source->RecordLength();
  // A pending write answers without a file read, and it is not noted, because it is not the file's
  // record.
  if (const uint8_t* pending = table->pending->Find(position)) {
    memcpy(out, pending, length);
    return true;
  }
  BorrowedFile file(table->source.get());
  const CallResult result = file->Call(OP_GET, {position});
  // End of file means no record; fewer bytes than a record means one still being appended, also no
  // row.
  if (result.error == kErrEndOfFile) return false;
  file->Check(OP_GET, result);
  if (file->Host().Fcb()->last_bytes < length) return false;
  memcpy(out, file->Host().Record(), length);
  // Only reads inside BEGIN ... COMMIT are noted for the commit's check.
  if (InTransaction(table)) NoteRead(table, position, out);
  return true;
}

bool InTransaction(const DosTable* table) {
  // The table-valued form never counts as in a transaction.
  return !table->table_function && sqlite3_get_autocommit(table->db) == 0;
}

void NoteRead(DosTable* table, uint32_t position, const uint8_t* record) {
  // Later reads of a position keep the CRC of the first.
  if (table->reads.count(position) > 0) return;
  table->reads.emplace(position, Crc32(record, table->source->RecordLength()));
}

}  // namespace q9dos
