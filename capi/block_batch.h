// A batch read through the file's block handle (FileCursor::Blocks): from
// the walk's place forward, a block of whole records per driver call, up
// to the end the file had when the batch started. A record that another
// program appends meanwhile is left for the next batch, never delivered
// half-written.
#ifndef Q9_CAPI_BLOCK_BATCH_H_
#define Q9_CAPI_BLOCK_BATCH_H_

#include <cstddef>

#include "capi/batch_columns.h"
#include "capi/file_cursor.h"

namespace q9dos {

// Decodes up to `max_records` records into `batch`, counting them in
// `count` as it goes, and leaves the walk after the last one delivered
// (or at the one that did not fit or decode, which the next read starts
// with). Throws RecordError as q9dos_read_batch fails.
void ReadInBlocks(FileCursor& cursor, DosFile& blocks, BatchColumns& batch,
                  size_t max_records, size_t& count);

}  // namespace q9dos

#endif  // Q9_CAPI_BLOCK_BATCH_H_
