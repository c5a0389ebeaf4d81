#include "sqlite/dos_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/codec/bad_value.h"
#include "layout/codec/record_json.h"
#include "layout/session/change_locks.h"
#include "layout/session/record_blocks.h"
#include "sqlite/digits_filter.h"
#include "sqlite/sql_values.h"

namespace q9dos {

namespace {

// Bits of the plan number.
constexpr int kRowidEquals = 1;
constexpr int kRowidAbove = 2;    // rowid > N
constexpr int kRowidAtLeast = 4;  // rowid >= N
constexpr int kBackward = 8;
constexpr int kArgumentBits = 16;  // then one bit per argument column given
// The table-valued form without its file or layout.
constexpr int kArgumentsMissing = kArgumentBits << kFunctionArgumentColumns;

// How long a statement waits for a change of ours to end before it reads.
constexpr int32_t kReadingWaitMs = 5000;

struct DosCursor {
  sqlite3_vtab_cursor base{};
  DosTable* table = nullptr;
  std::unique_ptr<DosSource> own_source;  // the table-valued form's
  TableArguments own_arguments;
  DosSource* source = nullptr;
  DosFile* file = nullptr;             // borrowed from `source` while scanning
  std::optional<RecordBlocks> blocks;  // when `file` is a block handle
  bool eof = true;
  bool backward = false;
  bool in_file = false;   // still reading the file's own records
  bool started = false;   // the file has delivered a record
  uint32_t bound = 1;     // lowest position the scan may deliver
  uint32_t position = 0;  // of the current record
  const uint8_t* record = nullptr;
  std::vector<uint8_t> copy;      // a record read by OP_GET
  std::vector<uint32_t> appends;  // pending appends still to deliver
  size_t next_append = 0;
  // With pending appends, the file's size that numbered them when the
  // statement started: the scan delivers no record of the file beyond it,
  // so that another program's append meanwhile never shows a rowid twice.
  uint64_t end = UINT64_MAX;
  // Whether the statement runs in a transaction whose reads count (a
  // statement's state that cannot change while it runs).
  bool in_transaction = false;
  // A reader slot from the first xFilter until xClose: no change of ours is
  // applied to the file while the statement reads it.
  ReadingLock reading;
  // WHERE terms on digits columns that the scan applies itself.
  std::vector<DigitsCondition> conditions;
};

void ReleaseFile(DosCursor* cursor) {
  cursor->blocks.reset();
  if (cursor->file != nullptr) cursor->source->Release(cursor->file);
  cursor->file = nullptr;
}

PendingWrites* PendingOf(DosCursor* cursor) {
  return cursor->table->table_function ? nullptr : cursor->table->pending.get();
}

int CursorError(DosCursor* cursor, const std::string& message) {
  return TableError(cursor->table, SQLITE_ERROR, message);
}

int CurrentError(DosCursor* cursor) {
  return CursorError(cursor, DescribeCurrentException());
}

// The value as a position bound: its integer part rounded the way `up` says;
// false when it is no number.
bool NumberOf(sqlite3_value* value, bool up, double* number) {
  const int type = sqlite3_value_numeric_type(value);
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return false;
  const double v = sqlite3_value_double(value);
  *number = up ? std::ceil(v) : std::floor(v);
  return true;
}

uint32_t ClampPosition(double position) {
  if (position < 1) return 1;
  if (position > UINT32_MAX) return UINT32_MAX;
  return static_cast<uint32_t>(position);
}

// Delivers the next pending append, if any is left.
bool NextAppend(DosCursor* cursor) {
  PendingWrites* pending = PendingOf(cursor);
  while (cursor->next_append < cursor->appends.size()) {
    const uint32_t position = cursor->appends[cursor->next_append++];
    if (position < cursor->bound) continue;
    cursor->position = position;
    cursor->record = pending->Find(position);
    // Gone when a statement running inside this scan renumbered them.
    if (cursor->record == nullptr) continue;
    return true;
  }
  return false;
}

// Numbers the transaction's appends after the file's records as they are
// when the statement starts, which other programs may have appended to.
void FollowFileEnd(DosCursor* cursor) {
  cursor->end = UINT64_MAX;
  PendingWrites* pending = PendingOf(cursor);
  if (pending == nullptr || !pending->HasAppends()) return;
  BorrowedFile file(cursor->source);
  cursor->end = file->Must(OP_BYTES).value;
  pending->FollowFileEnd(cursor->end);
}

// Whether the record at `position` lies within the statement's end.
bool WithinEnd(const DosCursor* cursor, uint64_t position) {
  return position - 1 + cursor->source->RecordLength() <= cursor->end;
}

// The last record position within `size` bytes and the statement's end.
uint64_t LastWithin(const DosCursor* cursor, uint64_t size) {
  const uint64_t length = cursor->source->RecordLength();
  const uint64_t whole = std::min(size, cursor->end) / length;
  return whole == 0 ? 0 : (whole - 1) * length + 1;
}

// Takes `record`, the file's record at `position`, as the current one.
void Deliver(DosCursor* cursor, uint32_t position, const uint8_t* record) {
  cursor->started = true;
  cursor->position = position;
  cursor->record = record;
  if (cursor->in_transaction) NoteRead(cursor->table, position, record);
  if (PendingWrites* pending = PendingOf(cursor))
    if (const uint8_t* rewritten = pending->Find(position)) cursor->record = rewritten;
}

// NextFromFile through a block handle.
bool NextFromBlocks(DosCursor* cursor) {
  const uint64_t length = cursor->source->RecordLength();
  uint64_t position;
  if (!cursor->started)
    position = cursor->backward ? std::min(cursor->blocks->LastPosition(),
                                           LastWithin(cursor, UINT64_MAX))
                                : cursor->bound;
  else if (cursor->backward)
    position = cursor->position > length ? cursor->position - length : 0;
  else
    position = cursor->position + length;
  if (cursor->backward && position < cursor->bound) return false;
  if (!WithinEnd(cursor, position)) return false;
  const uint8_t* record = cursor->blocks->Record(position, cursor->backward);
  if (record == nullptr) return false;
  Deliver(cursor, static_cast<uint32_t>(position), record);
  return true;
}

// Reads the file's next record in the scan's direction; false at its end.
bool NextFromFile(DosCursor* cursor) {
  if (cursor->blocks) return NextFromBlocks(cursor);
  DosFile* file = cursor->file;
  const uint32_t length = cursor->source->RecordLength();
  const int32_t op = cursor->backward ? OP_PREVIOUS : OP_NEXT;
  const CallResult result = file->Call(op);
  if (result.error == kErrEndOfFile) return false;
  file->Check(op, result);
  const Drv_FCB* fcb = file->Host().Fcb();
  const uint32_t position = fcb->position + 1;
  // A record still being appended is not whole: the scan ends before it.
  if (fcb->last_bytes < length) return false;
  if (cursor->backward && position < cursor->bound) return false;
  if (!WithinEnd(cursor, position)) return false;
  if (cursor->started &&
      (cursor->backward ? position >= cursor->position : position <= cursor->position))
    throw RecordError(kErrGeneralFailure,
                      file->Name() + ": " + OpcodeName(op) + " read the record at " +
                          std::to_string(position) + " after the one at " +
                          std::to_string(cursor->position));
  Deliver(cursor, position, file->Host().Record());
  return true;
}

void Advance(DosCursor* cursor) {
  if (cursor->backward) {
    if (!cursor->in_file && NextAppend(cursor)) return;
    cursor->in_file = true;
    if (cursor->file != nullptr && NextFromFile(cursor)) return;
  } else {
    if (cursor->in_file) {
      if (NextFromFile(cursor)) return;
      cursor->in_file = false;
    }
    if (NextAppend(cursor)) return;
  }
  cursor->eof = true;
  ReleaseFile(cursor);
}

// Borrows a block handle when the source has them, and learns through it
// the end the scan reads to. False when the scan reads record by record.
bool StartBlocks(DosCursor* cursor) {
  if (cursor->source->BlockRecords() <= 1) return false;
  cursor->file = cursor->source->Acquire(/*block=*/true);
  cursor->blocks.emplace(cursor->file, cursor->source->RecordLength());
  return true;
}

void StartForward(DosCursor* cursor, uint32_t start) {
  cursor->in_file = true;
  if (StartBlocks(cursor)) {
    Advance(cursor);
    return;
  }
  cursor->file = cursor->source->Acquire();
  if (start <= 1)
    cursor->file->Must(OP_SET);
  else
    cursor->file->Must(OP_SET_POS, {start});
  Advance(cursor);
}

void StartBackward(DosCursor* cursor) {
  std::reverse(cursor->appends.begin(), cursor->appends.end());
  cursor->in_file = false;
  if (StartBlocks(cursor)) {
    if (std::min(cursor->blocks->LastPosition(), LastWithin(cursor, UINT64_MAX)) <
        cursor->bound)
      ReleaseFile(cursor);
    Advance(cursor);
    return;
  }
  DosFile* file = cursor->source->Acquire();
  cursor->file = file;
  const uint64_t last = LastWithin(cursor, file->Must(OP_BYTES).value);
  if (last == 0 || last < cursor->bound) {
    ReleaseFile(cursor);
  } else {
    file->Must(OP_SET_POS, {static_cast<uintptr_t>(last)});
  }
  Advance(cursor);
}

void ReadPoint(DosCursor* cursor, sqlite3_value* value) {
  double number;
  const uint32_t length = cursor->source->RecordLength();
  if (!NumberOf(value, false, &number) || number != sqlite3_value_double(value) ||
      number < 1 || number > UINT32_MAX ||
      (static_cast<uint64_t>(number) - 1) % length != 0)
    return;
  const uint32_t position = static_cast<uint32_t>(number);
  cursor->copy.resize(length);
  bool found;
  if (!cursor->table->table_function) {
    found = ReadCurrentRecord(cursor->table, position, cursor->copy.data());
    if (!found) {
      // A pending append lies past the file's end.
      const uint8_t* pending = cursor->table->pending->Find(position);
      found = pending != nullptr;
      if (found) memcpy(cursor->copy.data(), pending, length);
    }
  } else {
    BorrowedFile file(cursor->source);
    const CallResult result = file->Call(OP_GET, {position});
    if (result.error != kErrEndOfFile) file->Check(OP_GET, result);
    found = result.error == 0 && file->Host().Fcb()->last_bytes == length;
    if (found) memcpy(cursor->copy.data(), file->Host().Record(), length);
  }
  if (!found) return;
  cursor->position = position;
  cursor->record = cursor->copy.data();
  cursor->eof = false;
}

// The table-valued form's source for these arguments, reused while they
// stay the same.
void UseArguments(DosCursor* cursor, int index_number, sqlite3_value** argv, int* used) {
  std::string given[kFunctionArgumentColumns];
  bool present[kFunctionArgumentColumns] = {};
  for (int a = 0; a < kFunctionArgumentColumns; ++a) {
    if ((index_number & (kArgumentBits << a)) == 0) continue;
    const unsigned char* text = sqlite3_value_text(argv[(*used)++]);
    if (text != nullptr) given[a] = reinterpret_cast<const char*>(text);
    present[a] = true;
  }
  TableArguments arguments;
  arguments.file = given[0];
  arguments.layout = given[1];
  if (arguments.file.empty() || arguments.layout.empty())
    throw RecordError(kErrInvalidParameter,
                      "dosfile(): the file and the layout may not be empty");
  if (present[2] && !ParseSqlOpenMode(given[2], &arguments.mode))
    throw RecordError(
        kErrInvalidParameter,
        "dosfile(): mode \"" + given[2] + "\" is not a 32-bit open mode (e.g. 0x42)");
  arguments.options = given[3];
  arguments.encoding = present[4] ? given[4] : cursor->table->context->default_encoding;
  const TableArguments& old = cursor->own_arguments;
  if (cursor->own_source == nullptr || old.file != arguments.file ||
      old.layout != arguments.layout || old.mode != arguments.mode ||
      old.options != arguments.options || old.encoding != arguments.encoding) {
    ReleaseFile(cursor);
    cursor->own_source.reset();
    cursor->own_source =
        std::make_unique<DosSource>(cursor->table->context->dos, arguments);
    cursor->own_arguments = arguments;
  }
  cursor->source = cursor->own_source.get();
}

}  // namespace

int DosBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
  auto* table = reinterpret_cast<DosTable*>(vtab);
  if (!table->unavailable.empty())
    return TableError(table, SQLITE_ERROR, table->unavailable);
  int equals = -1, above = -1;
  int argument[kFunctionArgumentColumns] = {-1, -1, -1, -1, -1};
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (table->table_function && c.iColumn >= kFunctionVisibleColumns &&
        c.iColumn < kFunctionVisibleColumns + kFunctionArgumentColumns &&
        c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
      // An argument that cannot be used in this plan rules the plan out.
      if (!c.usable) return SQLITE_CONSTRAINT;
      argument[c.iColumn - kFunctionVisibleColumns] = i;
    }
    if (!c.usable || c.iColumn != -1) continue;
    if (c.op == SQLITE_INDEX_CONSTRAINT_EQ) equals = i;
    if ((c.op == SQLITE_INDEX_CONSTRAINT_GT || c.op == SQLITE_INDEX_CONSTRAINT_GE) &&
        above < 0)
      above = i;
  }
  int plan = 0, next_argument = 1;
  if (table->table_function) {
    // SQLite also asks about parts of a WHERE clause alone (each side of
    // an OR), without the arguments. Such a plan is priced out rather than
    // refused, so that a query that really lacks them gets our message
    // from xFilter instead of SQLite's "no query solution".
    if (argument[0] < 0 || argument[1] < 0) {
      info->idxNum = kArgumentsMissing;
      info->estimatedCost = 1e300;
      info->estimatedRows = INT64_MAX;
      return SQLITE_OK;
    }
    for (int a = 0; a < kFunctionArgumentColumns; ++a) {
      if (argument[a] < 0) continue;
      plan |= kArgumentBits << a;
      info->aConstraintUsage[argument[a]].argvIndex = next_argument++;
      info->aConstraintUsage[argument[a]].omit = 1;
    }
  }
  // Records in the file, as far as the table knows now; each costs one
  // driver read.
  double records = 1000000;
  if (!table->table_function) {
    try {
      BorrowedFile file(table->source.get());
      records = static_cast<double>(file->Must(OP_RECORDS).value) + 1;
    } catch (...) {
      // The estimate stays; the scan itself will report the failure.
    }
  }
  if (equals >= 0) {
    plan |= kRowidEquals;
    info->aConstraintUsage[equals].argvIndex = next_argument++;
    info->estimatedCost = 1;
    info->estimatedRows = 1;
    info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
  } else if (above >= 0) {
    plan |= info->aConstraint[above].op == SQLITE_INDEX_CONSTRAINT_GT ? kRowidAbove
                                                                      : kRowidAtLeast;
    info->aConstraintUsage[above].argvIndex = next_argument++;
    info->estimatedCost = records / 2;
    info->estimatedRows = static_cast<sqlite3_int64>(records / 2);
  } else {
    info->estimatedCost = records;
    info->estimatedRows = static_cast<sqlite3_int64>(records);
  }
  // Rows come in rowid order, forward or (OP_PREVIOUS) backward.
  if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1) {
    if (info->aOrderBy[0].desc) plan |= kBackward;
    info->orderByConsumed = 1;
  }
  const std::string digits = TakeDigitsConstraints(*table, info, &next_argument);
  if (!digits.empty()) {
    info->idxStr = sqlite3_mprintf("%s", digits.c_str());
    info->needToFreeIdxStr = 1;
  }
  info->idxNum = plan;
  return SQLITE_OK;
}

int DosOpen(sqlite3_vtab* vtab, sqlite3_vtab_cursor** result) {
  auto* cursor = new DosCursor;
  cursor->table = reinterpret_cast<DosTable*>(vtab);
  cursor->source = cursor->table->source.get();
  *result = &cursor->base;
  return SQLITE_OK;
}

int DosClose(sqlite3_vtab_cursor* base) {
  auto* cursor = reinterpret_cast<DosCursor*>(base);
  ReleaseFile(cursor);
  delete cursor;
  return SQLITE_OK;
}

// Moves past the records that fail the scan's own WHERE terms.
void SkipUnmet(DosCursor* cursor) {
  const RecordLayout& layout = cursor->source->Layout();
  while (!cursor->eof && !cursor->conditions.empty() &&
         !MeetsDigitsConditions(cursor->conditions, layout, cursor->record)) {
    if (cursor->record == cursor->copy.data()) {  // a point read
      cursor->eof = true;
      return;
    }
    Advance(cursor);
  }
}

int DosFilter(sqlite3_vtab_cursor* base, int plan, const char* text, int argc,
              sqlite3_value** argv) {
  auto* cursor = reinterpret_cast<DosCursor*>(base);
  try {
    ReleaseFile(cursor);
    cursor->eof = true;
    cursor->started = false;
    cursor->position = 0;
    cursor->bound = 1;
    if ((plan & kArgumentsMissing) != 0)
      throw RecordError(kErrInvalidParameter,
                        "dosfile(FILE, LAYOUT [, MODE [, OPTIONS]]) needs the file "
                        "and the layout");
    int used = 0;
    if (cursor->table->table_function) UseArguments(cursor, plan, argv, &used);
    // The table-valued form may read another file at each filter.
    if (cursor->table->table_function) cursor->reading.Release();
    try {
      cursor->reading.Take(cursor->source->Arguments().file, kReadingWaitMs);
    } catch (const RecordError& busy) {
      cursor->eof = true;
      return TableError(cursor->table, SQLITE_BUSY, busy.what());
    }
    // Outside a transaction, what earlier statements read counts no more.
    cursor->in_transaction = InTransaction(cursor->table);
    if (!cursor->in_transaction) cursor->table->reads.clear();
    FollowFileEnd(cursor);
    if (!DigitsConditions(text, argc, argv, *cursor->table, &cursor->conditions))
      return SQLITE_OK;  // compared with NULL: no row
    if ((plan & kRowidEquals) != 0) {
      ReadPoint(cursor, argv[used]);
      SkipUnmet(cursor);
      return SQLITE_OK;
    }
    uint32_t start = 1;
    double number = 0;
    const bool above = (plan & kRowidAbove) != 0;
    if ((above || (plan & kRowidAtLeast) != 0) && NumberOf(argv[used], !above, &number)) {
      if (above) number += 1;
      if (number > UINT32_MAX) return SQLITE_OK;  // no position lies there
      start = AlignUp(static_cast<uint64_t>(ClampPosition(number)),
                      cursor->source->RecordLength());
    }
    cursor->bound = start;
    PendingWrites* pending = PendingOf(cursor);
    cursor->appends =
        pending != nullptr ? pending->AppendedPositions() : std::vector<uint32_t>();
    cursor->next_append = 0;
    cursor->eof = false;
    cursor->backward = (plan & kBackward) != 0;
    if (cursor->backward)
      StartBackward(cursor);
    else
      StartForward(cursor, start);
    SkipUnmet(cursor);
    return SQLITE_OK;
  } catch (...) {
    cursor->eof = true;
    ReleaseFile(cursor);
    return CurrentError(cursor);
  }
}

int DosNext(sqlite3_vtab_cursor* base) {
  auto* cursor = reinterpret_cast<DosCursor*>(base);
  if (cursor->record == cursor->copy.data()) {  // a point read has one row
    cursor->eof = true;
    return SQLITE_OK;
  }
  try {
    Advance(cursor);
    SkipUnmet(cursor);
    return SQLITE_OK;
  } catch (...) {
    cursor->eof = true;
    ReleaseFile(cursor);
    return CurrentError(cursor);
  }
}

int DosEof(sqlite3_vtab_cursor* base) {
  return reinterpret_cast<DosCursor*>(base)->eof ? 1 : 0;
}

// A value of column `c` of the cursor's record that cannot be decoded:
// NULL, counted, where the table says so; else an error that names it.
int BadValue(DosCursor* cursor, sqlite3_context* context, const Column& c) {
  DosModuleContext* module = cursor->table->context;
  const std::string& chosen = cursor->source->Arguments().bad_values;
  if (chosen == "null" || (chosen.empty() && module->bad_values_null)) {
    const size_t column =
        static_cast<size_t>(&c - cursor->source->Layout().Columns().data());
    module->bad_values_read_as_null.emplace(cursor->source->Arguments().file,
                                            cursor->position, column);
    sqlite3_result_null(context);
    return SQLITE_OK;
  }
  const std::string message =
      BadValueSentence(cursor->source->Arguments().file, cursor->position, c) +
      " (bad_values=null reads such values as NULL)";
  sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
  return SQLITE_ERROR;
}

int DosColumn(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
  auto* cursor = reinterpret_cast<DosCursor*>(base);
  const RecordLayout& layout = cursor->source->Layout();
  if (!cursor->table->table_function) {
    // An UPDATE asks only for the columns it changes.
    if (sqlite3_vtab_nochange(context)) return SQLITE_OK;
    const size_t index = static_cast<size_t>(column);
    const size_t columns = layout.Columns().size();
    if (index >= columns) {
      const Column& c = layout.Columns()[cursor->table->digit_columns[index - columns]];
      if (ResultDecimalDigits(context, c.field, cursor->record + c.offset))
        return SQLITE_OK;
      return BadValue(cursor, context, c);
    }
    const Column& c = layout.Columns()[index];
    if (ResultElement(context, c.field, cursor->record + c.offset, layout.Encoding()))
      return SQLITE_OK;
    return BadValue(cursor, context, c);
  }
  if (column == 0) {
    sqlite3_result_int64(context, cursor->position);
  } else if (column == 1) {
    std::ostringstream line;
    WriteRecordJson(layout, layout.OwnedColumns(), cursor->record, line);
    std::string text = line.str();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
  } else {
    const TableArguments& a = cursor->own_arguments;
    char mode[16];
    snprintf(mode, sizeof mode, "0x%x", a.mode);
    const std::string values[kFunctionArgumentColumns] = {a.file, a.layout, mode,
                                                          a.options, a.encoding};
    const std::string& value = values[column - kFunctionVisibleColumns];
    sqlite3_result_text(context, value.c_str(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT);
  }
  return SQLITE_OK;
}

int DosRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
  *rowid = reinterpret_cast<DosCursor*>(base)->position;
  return SQLITE_OK;
}

}  // namespace q9dos
