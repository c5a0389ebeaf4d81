// Every record of an open file, in order, for the commands that read a
// whole file (export, check).
#ifndef Q9_TOOLS_Q9DOS_RECORD_WALK_H_
#define Q9_TOOLS_Q9DOS_RECORD_WALK_H_

#include <cstdint>
#include <functional>

#include "layout/session/driver_session.h"

namespace q9dos {

// Gets the record's bytes, its 1-based position and the bytes read (fewer
// than the record length only for a short last record); returns false to
// stop.
using RecordVisit =
    std::function<bool(const uint8_t* record, uint32_t position, uint32_t bytes)>;

// Visits the records of `file` (open in `mode`, records of `length` bytes)
// from the 1-based position `from` on (0: the first record). A file open shared without a
// buffer window (ReadsBetterInBlocks) is read a block of whole records at a time through
// a second declaration of it, as the SQL module reads it; what lies beyond
// the whole records found then, a short last record too, is read with
// OP_NEXT, as is every record when `one_at_a_time` or when `from` is no
// record's start. Throws RecordError
// when a read fails.
void WalkRecords(const DriverSession& session, DosFile& file, uint32_t mode,
                 uint32_t length, uint32_t from, bool one_at_a_time,
                 const RecordVisit& visit);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_RECORD_WALK_H_
