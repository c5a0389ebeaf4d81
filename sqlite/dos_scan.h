// Reading a dosfile table: the plan (xBestIndex) and the cursor.
//
// rowid is the record's 1-based byte position. A full scan is OP_SET, then
// OP_NEXT; "rowid = N" is one OP_GET; "rowid > N" and "rowid >= N" start
// the scan with OP_SET_POS at the first record boundary they allow; ORDER
// BY rowid DESC walks back with OP_PREVIOUS from the last whole record.
// Positions off a record boundary hold no row, as in a scan. Rowid
// constraints are checked again by SQLite on each row (they are not
// omitted), so a value of another type only widens the scan.
//
// A scan never delivers a record that is not whole (one that another
// process is appending). Where the source has block handles (a file shared
// without a buffer window), a scan learns the file's size once when it
// starts and reads the whole records up to there a block at a time
// (layout/session/record_blocks.h): it sees the file as it was when the statement
// started, and records that others append meanwhile show in the next
// statement.
// Elsewhere it reads record by record and ends at the first record that is
// not whole, so it delivers every record that was whole when it passed
// there. In a transaction with writes, a scan shows the records as they
// will be after the commit: rewritten records with their new bytes, and the
// appended ones after the file's own.
#ifndef Q9_SQLITE_DOS_SCAN_H_
#define Q9_SQLITE_DOS_SCAN_H_

#include "sqlite/dos_table.h"

namespace q9dos {

int DosBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info);
int DosOpen(sqlite3_vtab* vtab, sqlite3_vtab_cursor** cursor);
int DosClose(sqlite3_vtab_cursor* cursor);
int DosFilter(sqlite3_vtab_cursor* cursor, int index_number, const char* index_text,
              int argc, sqlite3_value** argv);
int DosNext(sqlite3_vtab_cursor* cursor);
int DosEof(sqlite3_vtab_cursor* cursor);
int DosColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column);
int DosRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid);

}  // namespace q9dos

#endif  // Q9_SQLITE_DOS_SCAN_H_
