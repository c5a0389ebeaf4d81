// Locking a file as a whole between processes: the host's lock on the
// file's first byte, held exactly while lock_depth is above 0.
//
// lock_depth counts the levels this file holds. Only the level that raises
// it from 0 asks the host; deeper levels nest without a host call, since
// asking the host for a lock this file already holds would meet the file's
// own lock (the host answers 32 for it) and a waiting lock would then wait
// forever. Only the level that brings it back to 0 releases the host lock.
#ifndef Q9_DRIVER_RECOPS_LOCKING_H_
#define Q9_DRIVER_RECOPS_LOCKING_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

// Most levels a file can hold.
constexpr uint8_t kMaxLockDepth = 255;

// Takes one level: at depth 0 by asking the host once (0 granted, 32 held by
// another process, or another host error), deeper by nesting. lock_depth
// grows by 1 only on success. A level beyond kMaxLockDepth fails with
// kErrInvalidParameter; kErrFileNotOpen without an open file.
int LockOnce(Drv_FCB* fcb);

// The lock level a write takes around itself in shared mode: the same rule
// as LockOnce.
int LockNested(Drv_FCB* fcb);

// Gives one level back. At depth 0 nothing happens and the answer is 0. The
// level that brings lock_depth to 0 releases the host lock and returns the
// host's answer; when the host refuses the release the lock is still held,
// so lock_depth stays 1 and a later unlock tries again.
int UnlockNested(Drv_FCB* fcb);

// OP_LOCK: LockOnce, tried again at once for as long as another process
// holds the lock. Any other answer ends the wait.
int LockWaiting(Drv_FCB* fcb);

// OP_LOCK_WAIT: LockOnce, tried again after a pause for as long as it fails
// and `seconds` have not passed; a limit of 0 or less makes one attempt.
// Returns 0 or the last failure.
int LockWaitingAtMost(Drv_FCB* fcb, int32_t seconds);

}  // namespace q9dos

#endif  // Q9_DRIVER_RECOPS_LOCKING_H_
