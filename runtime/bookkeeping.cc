/*
 * Provides the C-linkage hooks a driver calls around its operations. Each hook appends an event to
 * a per-thread log capped at kBookkeepingLogLimit, dropping the oldest. drv_check_state refuses an
 * operation based on the FCB's open bit, and drv_update_state sets or clears that bit after a
 * successful open, share or close. Together the two hooks keep the open state consistent when
 * called in that order around each operation.
 */
#include "runtime/bookkeeping.h"

#include <algorithm>
#include <deque>
#include <iterator>

#include "host/host_errors.h"

namespace {

constexpr int32_t kOpClose = 7;
constexpr int32_t kOpOpen = 25;
constexpr int32_t kOpShare = 48;

// Operations refused with kErrFileNotOpen while the file is closed; the static_assert catches an
// entry added or lost.
constexpr int32_t kNeedOpenFile[] = {1,  4,  13, 14, 16, 20, 21, 24, 27,
                                     29, 30, 31, 32, 41, 43, 50, 51, 52,
                                     53, 54, 55, 59, 61, 63, 66, 82};
static_assert(std::size(kNeedOpenFile) == 26, "one entry per code");

std::deque<BookkeepingEvent>& Log() {
  // Each thread records and reads only its own events.
  thread_local std::deque<BookkeepingEvent> log;
  return log;
}

void Record(BookkeepingEvent::Kind kind, const void* subject,
            int32_t opcode = 0, int32_t error = 0, int32_t created = 0) {
  auto& log = Log();
  // When the log is full, the oldest event goes, so its size stays at the limit.
  if (log.size() == kBookkeepingLogLimit) log.pop_front();
  log.push_back({kind, subject, opcode, error, created});
}

// Opcode 48 (share) opens a file just as 25 does, so both are refused on an open file and both set
// the open bit.
bool IsOpenRequest(int32_t opcode) {
  return opcode == kOpOpen || opcode == kOpShare;
}

}  // namespace

bool OperationNeedsOpenFile(int32_t opcode) {
  return std::find(std::begin(kNeedOpenFile), std::end(kNeedOpenFile),
                   opcode) != std::end(kNeedOpenFile);
}

std::vector<BookkeepingEvent> BookkeepingLog() {
  // A copy, so the caller keeps it while later hooks change the log.
  return std::vector<BookkeepingEvent>(Log().begin(), Log().end());
}

void ClearBookkeepingLog() { Log().clear(); }

extern "C" {

void Qor$ThreadedFileOpen(FileDecl* file) {
  Record(BookkeepingEvent::kThreadedOpen, file);
}

void Qor$ThreadedFileClose(FileDecl* file) {
  Record(BookkeepingEvent::kThreadedClose, file);
}

int32_t Qor$activate_drv(FileDecl* file, int32_t mode, int32_t, int32_t,
                         int32_t, int32_t, int32_t) {
  Record(BookkeepingEvent::kActivate, file, mode);
  return 0;
}

int32_t Qor$deactivate_drv(FileDecl* file) {
  Record(BookkeepingEvent::kDeactivate, file);
  return 0;
}

int32_t drv_check_state(Drv_FCB* fcb, Drv_KCB*, int32_t opcode, const char*,
                        uint32_t) {
  int32_t answer = 0;
  if (fcb != nullptr) {
    fcb->call_flags |= kCallRemember;
    const bool open = (fcb->status & kStatusOpen) != 0;
    // For example, opcode 1 on a closed file gives kErrFileNotOpen, and 25 on an open file gives
    // kErrFileAlreadyOpen; a null fcb is always answered 0.
    if (!open && OperationNeedsOpenFile(opcode)) {
      answer = kErrFileNotOpen;
    } else if (open && IsOpenRequest(opcode)) {
      answer = kErrFileAlreadyOpen;
    }
  }
  Record(BookkeepingEvent::kCheckState, fcb, opcode, answer);
  return answer;
}

void drv_update_state(Drv_FCB* fcb, Drv_KCB*, int32_t opcode, int32_t error,
                      int32_t created) {
  Record(BookkeepingEvent::kUpdateState, fcb, opcode, error, created);
  // The event is logged even for a failure or a null fcb, but the status changes only after
  // success.
  if (fcb == nullptr || error != 0) return;
  if (IsOpenRequest(opcode)) fcb->status |= kStatusOpen;
  if (opcode == kOpClose) fcb->status &= ~kStatusOpen;
}

int32_t Qor$getLogoutNumber(FileDecl*) { return kLogoutNumber; }

}  // extern "C"
