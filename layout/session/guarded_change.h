// The one way our programs make a change that spans records (an import, a
// run through a layout, an SQL commit, a batch of C or Python puts): all
// of it reaches the file or none, also when the process is killed, and no
// reader of ours sees part of it.
//
//   1. W (change_locks.h), then the driver's lock on the file. Read the
//      size; refuse a layout whose records do not fit it.
//   2. The caller's check of what it read, under those locks.
//   3. The journal (change_journal.h): the size before, the bytes each
//      overwrite replaces and those a cut takes off, made durable with its
//      name (change_plan.h).
//   4. Every reader slot R: readers of ours finish their statements.
//   5. Set the new size first (larger or smaller), then fill the records,
//      so that the size is a whole number of records at every moment;
//      flush and commit. The writes go straight to the file: an open with
//      the driver's buffer window has it turned off for the change, so that
//      a failed write fails where it happens and leaves nothing unwritten
//      behind for the undo.
//   6. Remove the journal: the commit point. Release the locks.
//
// A failure or a stop asked for during 5 puts the file back from the
// journal; a kill leaves the journal, and the next open of the file through
// any of our programs puts it back (change_recovery.h).
#ifndef Q9_LAYOUT_SESSION_GUARDED_CHANGE_H_
#define Q9_LAYOUT_SESSION_GUARDED_CHANGE_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "layout/base/record_error.h"
#include "layout/session/change_locks.h"
#include "layout/session/driver_session.h"
#include "layout/session/record_change.h"

namespace q9dos {

struct ChangeOptions {
  int32_t lock_wait_ms = kDefaultLockWaitMs;
  // Write even where the file's size is not a whole number of records.
  bool force = false;
  // Set (by a signal handler, say) to stop the change at a record boundary
  // and put the file back.
  const std::atomic<bool>* stop = nullptr;
};

// Nothing was written: a lock stayed held ("busy", 32), the layout does not
// fit the file (13), or the caller's check found a problem (32).
class ChangeRefused : public RecordError {
 public:
  using RecordError::RecordError;
};

// The change was stopped as asked, and the file put back.
class ChangeStopped : public RecordError {
 public:
  using RecordError::RecordError;
};

// The caller's check under the writer's locks: "" when the change may go
// ahead, else why not. `size` is the file's size.
using ChangeCheck = std::function<std::string(DosFile& file, uint64_t size)>;

// What a change did.
struct ChangeResult {
  uint64_t size_before = 0;
  uint64_t size_after = 0;
};

// Makes `change` in `file` (open to write; its record length a multiple of
// the change's), all or nothing. Through an open that converts text (the
// OEM attribute) `change` holds records as that open hands them out; they
// are converted to the file's characters, and the journal holds the file's
// own bytes (file_characters.h). Throws ChangeRefused or
// ChangeStopped, or RecordError when the host failed a write: its message then says
// whether the file was put back.
ChangeResult ApplyChange(DosFile& file, const RecordChange& change,
                         const ChangeOptions& options, const ChangeCheck& check = {});

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_GUARDED_CHANGE_H_
