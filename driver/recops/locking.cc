#include "driver/recops/locking.h"

#include "driver/bufio/buffered_file.h"
#include "driver/recops/open_file.h"
#include "host/driver_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

// The one byte whose host lock stands for the whole file.
constexpr uint32_t kLockOffset = 0;
constexpr uint32_t kLockLength = 1;

constexpr uint32_t kTicksPerSecond = 100;
// The pause between attempts of a waiting lock, in Qor$DELAY's units.
constexpr int32_t kLockRetryPause = 1000;
// Longest limit whose deadline the 32-bit tick count can still tell from the
// past: about 248 days.
constexpr int32_t kMaxWaitSeconds = 0x7FFFFFFF / kTicksPerSecond - 1;

}  // namespace

int LockOnce(Drv_FCB* fcb) {
  if (const int rc = RequireOpenFile(fcb); rc != kErrNone) return rc;
  const uint8_t depth = fcb->lock_depth;
  if (depth == kMaxLockDepth) return kErrInvalidParameter;
  if (depth == 0) {
    const int rc = fcb->file->Lock(kLockOffset, kLockLength);
    if (rc != kErrNone) return rc;
  }
  fcb->lock_depth = static_cast<uint8_t>(depth + 1);
  return kErrNone;
}

int LockNested(Drv_FCB* fcb) { return LockOnce(fcb); }

int UnlockNested(Drv_FCB* fcb) {
  const uint8_t depth = fcb->lock_depth;
  if (depth == 0) return kErrNone;
  if (const int rc = RequireOpenFile(fcb); rc != kErrNone) return rc;
  if (depth > 1) {
    fcb->lock_depth = static_cast<uint8_t>(depth - 1);
    return kErrNone;
  }
  // The count follows the host: a release the host refuses leaves the lock
  // held, so the last level stays and a later unlock can try again.
  const int rc = fcb->file->Unlock(kLockOffset, kLockLength);
  if (rc == kErrNone) fcb->lock_depth = 0;
  return rc;
}

int LockWaiting(Drv_FCB* fcb) {
  int rc;
  do {
    rc = LockOnce(fcb);
  } while (rc == kErrSharingViolation);
  return rc;
}

int LockWaitingAtMost(Drv_FCB* fcb, int32_t seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds > kMaxWaitSeconds) seconds = kMaxWaitSeconds;
  // Tick arithmetic wraps; the difference of two readings, taken as a
  // signed number, still orders them across the wrap.
  const uint32_t deadline =
      Qor$clock() + static_cast<uint32_t>(seconds) * kTicksPerSecond;
  for (;;) {
    const int rc = LockOnce(fcb);
    if (rc == kErrNone) return rc;
    Qor$DELAY(kLockRetryPause);
    if (static_cast<int32_t>(Qor$clock() - deadline) >= 0) return rc;
  }
}

}  // namespace q9dos
