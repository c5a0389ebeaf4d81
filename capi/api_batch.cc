// The batch read: records from the walk's place forward, decoded into one
// array per requested column. Where the file has a block handle they come
// a block at a time (capi/block_batch.h), else one OP_NEXT each. A batch
// holds a reader slot of the file's lock file, so it sees all of a change
// of ours (an import, a commit) or none of it.
#include "capi/api_error.h"
#include "capi/api_handles.h"
#include "capi/batch_columns.h"
#include "capi/block_batch.h"
#include "layout/session/change_locks.h"

namespace q9dos {

namespace {

void ReadRecordByRecord(FileCursor& cursor, BatchColumns& batch, size_t max_records,
                        size_t& count) {
  while (count < max_records && cursor.Next()) {
    bool stored;
    try {
      stored = batch.Decode(cursor.Record(), count, cursor.Position());
    } catch (const RecordError&) {
      // The record that failed is the one the next batch starts with.
      cursor.GiveBack();
      throw;
    }
    if (!stored) {
      cursor.GiveBack();
      if (count == 0) batch.RefuseTooLong(cursor.Position());
      break;
    }
    ++count;
  }
}

}  // namespace

}  // namespace q9dos

// The C entry points are global and reach the library through its namespace.
using namespace q9dos;

extern "C" {

int q9dos_read_batch(q9dos_file* file, q9dos_column_batch* columns, size_t column_count,
                     size_t max_records, size_t* records_read) {
  return Guarded([&] {
    RequireNonNull(records_read, "records_read");
    *records_read = 0;
    ApiFile& f = CheckedFile(file);
    FileCursor& cursor = *f.cursor;
    if (max_records == 0)
      throw RecordError(kErrInvalidParameter, "a batch of at most 0 records");
    // No change of ours is applied to the file while the batch reads it,
    // nor between batches while the caller holds its read.
    ReadingLock batch_reading;
    if (!f.reading.Held()) batch_reading.Take(cursor.Name(), kDefaultLockWaitMs);
    BatchColumns batch(f.layout->records, cursor.Name(), columns, column_count);
    size_t count = 0;
    // Whatever ends the batch, the caller learns what it holds.
    struct Delivery {
      BatchColumns& batch;
      size_t& count;
      size_t* records_read;
      ~Delivery() {
        *records_read = count;
        batch.Finish();
      }
    } delivery{batch, count, records_read};
    if (DosFile* blocks = cursor.Blocks())
      ReadInBlocks(cursor, *blocks, batch, max_records, count);
    else
      ReadRecordByRecord(cursor, batch, max_records, count);
    return count == 0 ? Q9DOS_END : 0;
  });
}

int q9dos_begin_read(q9dos_file* file) {
  return Guarded([&] {
    ApiFile& f = CheckedFile(file);
    f.reading.Take(f.cursor->Name(), kDefaultLockWaitMs);
    return 0;
  });
}

int q9dos_end_read(q9dos_file* file) {
  return Guarded([&] {
    CheckedFile(file).reading.Release();
    return 0;
  });
}

}  // extern "C"
