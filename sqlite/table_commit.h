// The commit of a dosfile table's transaction: its pending writes go to
// the file all together or not at all as far as other programs can tell.
//
// Under the file's lock (waited for a few seconds), the commit first checks
// what could make a write wrong: each record it rewrites must still hold
// the bytes the transaction read (else another program changed it since,
// and writing the whole record back would undo that change), and the
// appends must fit (append_check.h). Any problem fails the commit with
// SQLITE_BUSY and a sentence naming it, before a byte is written. Then each
// record goes out once with its last bytes, many records to a call where
// the source has block handles (commit_writes.h), and OP_FLUSH ends them.
// When the host fails one of those calls (a full disk), the commit puts
// the file back as it was (commit_undo.h) and fails with SQLITE_IOERR.
#ifndef Q9_SQLITE_TABLE_COMMIT_H_
#define Q9_SQLITE_TABLE_COMMIT_H_

#include "sqlite/dos_table.h"

namespace q9dos {

// xSync: returns an SQLite result code, with the table's message set on
// failure.
int CommitPendingWrites(DosTable* table);

}  // namespace q9dos

#endif  // Q9_SQLITE_TABLE_COMMIT_H_
