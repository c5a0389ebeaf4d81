// What a change (guarded_change.h) does to a file of a known size, and its
// journal (change_journal.h): made under the writer's locks, after the
// file's size is read and before the data file changes.
//
// A change of single records overwrites runs of neighbouring records and
// adds records at the end. A replacement of all records is compared with
// the file a block at a time: only the records that differ become runs,
// the records past the file's end are added, and the file's bytes past the
// replacement's end are cut off. Each run is journalled with its old and
// new bytes, each cut block with its old bytes, so that the journal holds
// about twice the bytes the change overwrites plus those it cuts.
#ifndef Q9_LAYOUT_SESSION_CHANGE_PLAN_H_
#define Q9_LAYOUT_SESSION_CHANGE_PLAN_H_

#include <cstdint>
#include <vector>

#include "layout/session/driver_session.h"
#include "layout/session/record_change.h"

namespace q9dos {

// Bytes the change writes over bytes the file holds.
struct ChangeRun {
  uint64_t offset;  // 0-based
  const uint8_t* bytes;
  uint32_t size;
};

struct ChangePlan {
  uint64_t size_before = 0;
  uint64_t size_after = 0;
  // In the order of their offsets; they point into the change or `storage`.
  std::vector<ChangeRun> runs;
  // The bytes from size_before to size_after, when the change grows the file.
  const uint8_t* added = nullptr;
  std::vector<uint8_t> storage;

  // Whether the data file changes at all.
  bool Writes() const { return !runs.empty() || size_after != size_before; }
};

// The size the file has after `change`, for a file of `size_before` bytes.
uint64_t SizeAfter(const RecordChange& change, uint64_t size_before);

// Plans `change` (not Empty(); its overwrites at whole records the file
// holds) for `file`, of `size_before` bytes, and writes its journal, made
// durable; a plan that does not write (a replacement that the file already
// holds) leaves no journal. Throws RecordError when a read or the journal
// fails; the data file has not changed then. `change` must outlive the plan.
ChangePlan PlanAndJournal(DosFile& file, const RecordChange& change,
                          uint64_t size_before);

// Reads `size` bytes at the 0-based `offset` through the file's record
// buffer; throws RecordError when the file holds fewer.
void ReadFileBytes(DosFile& file, uint64_t offset, uint8_t* out, size_t size);

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_CHANGE_PLAN_H_
