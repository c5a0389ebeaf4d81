#include "capi/block_batch.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "layout/base/record_error.h"
#include "layout/session/record_blocks.h"

namespace q9dos {

namespace {

// The driver reaches no byte beyond 4 GiB.
constexpr uint64_t kLastDriverByte = UINT32_MAX;

// The record at `delivered`, for the buffer as a walk would leave it: the
// block still holds it unless the file was cut meanwhile; then null, and
// the buffer stays as it is.
const uint8_t* LastDelivered(RecordBlocks& records, uint64_t delivered) {
  try {
    return records.Record(delivered, true);
  } catch (const RecordError&) {
    return nullptr;  // the records are delivered; only the copy is missing
  }
}

}  // namespace

void ReadInBlocks(FileCursor& cursor, DosFile& blocks, BatchColumns& batch,
                  size_t max_records, size_t& count) {
  uint64_t position = cursor.NextStart();
  if (position == 0) return;
  const uint32_t size = cursor.RecordSize();
  RecordBlocks records(&blocks, size);
  const uint64_t start = position;
  uint64_t delivered = 0;  // the position of the last record delivered
  while (count < max_records) {
    if (position - 1 + size > kLastDriverByte) break;
    const uint8_t* record;
    try {
      record = records.Record(position, false);
    } catch (const RecordError&) {
      if (delivered != 0) cursor.WalkedTo(delivered, nullptr, false);
      throw;
    }
    if (record == nullptr) {
      // The end: the walk stays there, and a later read sees the records
      // appended by then.
      if (delivered != 0)
        cursor.WalkedToEnd(delivered, LastDelivered(records, delivered));
      else if (start > size)
        cursor.WalkedToEnd(start - size, nullptr);
      return;
    }
    // The records the block holds from here on, decoded column by column.
    const size_t run = static_cast<size_t>(
        std::min({records.RecordsFrom(position), uint64_t{max_records - count},
                  (kLastDriverByte - (position - 1)) / size}));
    std::optional<RecordError> refusal;
    size_t stored;
    try {
      stored = batch.DecodeRun(record, size, run, count, position, refusal);
    } catch (const RecordError&) {
      // Nothing of the run is kept: the next read starts with its first.
      cursor.WalkedTo(position, record, true);
      throw;
    }
    count += stored;
    if (stored != 0) delivered = position + (stored - 1) * size;
    position += stored * size;
    if (stored < run) {
      // The record that did not fit or decode is the one the next read
      // starts with.
      cursor.WalkedTo(position, record + stored * size, true);
      if (refusal) throw *refusal;
      if (count == 0) batch.RefuseTooLong(position);
      return;
    }
  }
  if (delivered != 0)
    cursor.WalkedTo(delivered, LastDelivered(records, delivered), false);
}

}  // namespace q9dos
