// q9dos_write_records: many records written all or nothing, through the
// guarded write path (layout/session/guarded_change.h) that imports and SQL
// commits take: a journal first, so that a kill leaves the file as before
// or as after once it is opened again, and no reader of ours sees part of
// the change.
#ifndef Q9_CAPI_RECORD_BATCH_WRITE_H_
#define Q9_CAPI_RECORD_BATCH_WRITE_H_

#include <cstddef>
#include <cstdint>

#include "layout/session/driver_session.h"

namespace q9dos {

struct RecordBatch {
  const uint64_t* positions;  // 0: append
  const uint8_t* records;     // count records of the record size
  const uint8_t* expected;    // null, or the records as the caller read them
  size_t count;
};

// Writes `batch` into `file` (open to write, its declaration's record the
// layout's `record_size` bytes). False, writing nothing, when a record to
// overwrite no longer holds its expected bytes. Else true, with the
// position of the first appended record (0 when none) in `*first_appended`.
// Throws RecordError: 87 for a position where no record starts, 32 when
// another program held its lock through `lock_wait_seconds`.
bool WriteRecordBatch(DosFile& file, uint32_t record_size, int32_t lock_wait_seconds,
                      const RecordBatch& batch, uint64_t* first_appended);

}  // namespace q9dos

#endif  // Q9_CAPI_RECORD_BATCH_WRITE_H_
