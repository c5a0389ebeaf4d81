// Writing a transaction's pending writes into its file, under the lock the
// commit holds: each record once, with the last bytes the transaction gave
// it, and as many whole records in one driver call as the handle's record
// holds (a block handle, dos_table.h, holds many).
#ifndef Q9_SQLITE_COMMIT_WRITES_H_
#define Q9_SQLITE_COMMIT_WRITES_H_

#include <cstdint>

#include "layout/session/driver_session.h"
#include "sqlite/pending_writes.h"

namespace q9dos {

// Writes the records of the file that `pending` rewrites (runs of
// neighbours with one OP_PUT_POS_LEN each), then its appends in order (runs
// with one OP_ADD_LEN each), through `file`, whose record length is a
// multiple of `record_length`; OP_FLUSH ends them. The appends land at the
// file's end, where the commit found it under its lock. Throws RecordError
// on the first failure.
void WritePendingWrites(const PendingWrites& pending, DosFile* file,
                        uint32_t record_length);

}  // namespace q9dos

#endif  // Q9_SQLITE_COMMIT_WRITES_H_
