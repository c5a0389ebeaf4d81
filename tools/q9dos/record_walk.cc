/*
 * Walks a file's records in two stages, stopping at once when the visitor returns false. When the
 * start falls on a record boundary and the file suits block reads, a second declaration with a
 * block-sized record is read through RecordBlocks, visiting each whole record. A RecordReader then
 * continues with OP_NEXT from the position reached.
 */
#include "tools/q9dos/record_walk.h"

#include "host/opcodes.h"
#include "layout/session/record_blocks.h"
#include "layout/session/record_reader.h"

namespace q9dos {

void WalkRecords(const DriverSession& session, DosFile& file, uint32_t mode,
                 uint32_t length, uint32_t from, bool one_at_a_time,
                 const RecordVisit& visit) {
  uint64_t next = from == 0 ? 1 : from;  // the position after the records visited
  // Positions step by `length` per record, so with length 100 a start of 201 passes (201-1)%100 ==
  // 0 and uses blocks; a start of 150 fails and every record goes through OP_NEXT.
  if (!one_at_a_time && (next - 1) % length == 0 && BlockRecords(length) > 1 &&
      ReadsBetterInBlocks(file)) {
    // Declared without fields: the caller decodes the bytes itself.
    auto blocks_file = session.Declare(file.Name(), length * BlockRecords(length), {});
    blocks_file->Must(OP_OPEN, {mode});
    RecordBlocks blocks(blocks_file.get(), length);
    while (const uint8_t* record = blocks.Record(next, /*backward=*/false)) {
      const uint64_t whole = blocks.RecordsFrom(next);
      for (uint64_t i = 0; i < whole; ++i, next += length)
        if (!visit(record + i * length, static_cast<uint32_t>(next), length)) return;
    }
    blocks_file->Must(OP_CLOSE);
  }
  // Position 0 lets the reader begin at the first record; otherwise it resumes at `next`, just
  // past the last record the blocks visited.
  RecordReader reader(&file, from == 0 && next == 1 ? 0 : static_cast<uint32_t>(next),
                      /*backward=*/false);
  while (reader.Next())
    if (!visit(file.Host().Record(), reader.Position(), reader.BytesRead())) return;
}

}  // namespace q9dos
