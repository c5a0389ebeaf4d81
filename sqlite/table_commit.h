// The commit of a dosfile table's transaction: its pending writes go to
// the file all together or not at all as far as other programs can tell.
//
// The commit is a guarded change (layout/session/guarded_change.h): under
// its locks (waited for a few seconds) it first checks what could make a
// write wrong: each record it rewrites must still hold the bytes the
// transaction read (else another program changed it since, and writing the
// whole record back would undo that change), and the appends must fit
// (append_check.h). Any problem fails the commit with SQLITE_BUSY and a
// sentence naming it, before a byte is written. Then each record goes out
// once with its last bytes, many records to a call where the source has
// block handles, all of them or none, also when the process dies.
// When the host fails a write (a full disk), the file is put back as it
// was and the commit fails with SQLITE_IOERR.
#ifndef Q9_SQLITE_TABLE_COMMIT_H_
#define Q9_SQLITE_TABLE_COMMIT_H_

#include "sqlite/dos_table.h"

namespace q9dos {

// xSync: returns an SQLite result code, with the table's message set on
// failure.
int CommitPendingWrites(DosTable* table);

}  // namespace q9dos

#endif  // Q9_SQLITE_TABLE_COMMIT_H_
