/*
 * Turns a batch into one RecordChange, with an append for each position of 0 and an overwrite for
 * the rest, and applies it through ApplyChange with the writer's lock wait. When the caller passes
 * the records as read, a check that runs under the change's locks reads each record to overwrite
 * again and refuses the change if any of them differs. Only that refusal becomes a false return;
 * any other refusal propagates.
 */
#include "capi/record_batch_write.h"

#include <cstring>
#include <string>

#include "host/opcodes.h"
#include "host/records.h"
#include "layout/session/guarded_change.h"

namespace q9dos {

namespace {

// Whether every record to overwrite still holds what the caller read, read
// under the writer's locks.
bool StillAsRead(DosFile& file, uint32_t record_size, const RecordBatch& batch) {
  // expected is indexed like the batch, so an append entry still takes a slot in it; with 64-byte
  // records, entry 2 is compared against expected + 128.
  for (size_t i = 0; i < batch.count; ++i) {
    const uint64_t position = batch.positions[i];
    if (position == 0) continue;
    const CallResult read = file.Call(OP_GET, {static_cast<uintptr_t>(position)});
    // A short read counts as a changed record, as does a failed one.
    if (read.error != 0 || file.Host().Fcb()->last_bytes < record_size ||
        memcmp(file.Host().Record(), batch.expected + i * record_size, record_size) != 0)
      return false;
  }
  return true;
}

}  // namespace

bool WriteRecordBatch(DosFile& file, uint32_t record_size, int32_t lock_wait_seconds,
                      const RecordBatch& batch, uint64_t* first_appended) {
  RecordChange change(record_size);
  for (size_t i = 0; i < batch.count; ++i) {
    const uint8_t* record = batch.records + i * record_size;
    if (batch.positions[i] == 0)
      change.Append(record, record_size);
    else
      change.Overwrite(batch.positions[i], record);
  }
  ChangeOptions options;
  // Seconds become milliseconds: a wait of 10 gives 10000.
  options.lock_wait_ms = lock_wait_seconds * 1000;
  bool changed = false;
  ChangeCheck check;
  if (batch.expected != nullptr)
    check = [&](DosFile& locked, uint64_t) -> std::string {
      if (StillAsRead(locked, record_size, batch)) return "";
      changed = true;
      return file.Name() + ": a record changed since it was read";
    };
  try {
    const ChangeResult result = ApplyChange(file, change, options, check);
    *first_appended = change.AppendedRecords() > 0 ? result.size_before + 1 : 0;
  } catch (const ChangeRefused&) {
    if (changed) return false;
    // A refusal the check did not cause reaches the caller unchanged.
    throw;
  }
  return true;
}

}  // namespace q9dos
