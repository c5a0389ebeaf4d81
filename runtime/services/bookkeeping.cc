#include "runtime/services/bookkeeping.h"

#include <array>
#include <iterator>
#include <new>

#include "host/host_errors.h"
#include "runtime/platform/hot_thread_local.h"
#include "runtime/platform/thread_slot.h"

namespace q9dos {

namespace {

constexpr int32_t kOpClose = 7;
constexpr int32_t kOpOpen = 25;
constexpr int32_t kOpShare = 48;

constexpr int32_t kNeedOpenFile[] = {1,  4,  13, 14, 16, 20, 21, 24, 27,
                                     29, 30, 31, 32, 41, 43, 50, 51, 52,
                                     53, 54, 55, 59, 61, 63, 66, 82};
static_assert(std::size(kNeedOpenFile) == 26, "one entry per code");

constexpr std::array<bool, 256> BuildNeedOpenFile() {
  std::array<bool, 256> need{};
  for (int32_t code : kNeedOpenFile) need[static_cast<size_t>(code)] = true;
  return need;
}
constexpr std::array<bool, 256> kNeedsOpenFile = BuildNeedOpenFile();

// The thread's log: a ring of the latest kBookkeepingLogLimit events, made
// by the thread's first ClearBookkeepingLog and owned by its thread slot, so
// a call that records costs no allocation (these services run on every call
// of a driver) and a thread that keeps no log holds none.
struct EventRing : ThreadOwned {
  BookkeepingEvent events[kBookkeepingLogLimit];
  size_t next = 0;   // where the next event goes
  size_t count = 0;  // events held, at most kBookkeepingLogLimit
};

// What every call of these services looks at first, in one small block of
// the thread's storage: the log if the thread keeps one, and whether a host
// program took the state check over.
struct HotState {
  EventRing* log;
  bool override_state_check;
  int32_t state_check_answer;
};
Q9_HOT_THREAD_LOCAL thread_local HotState t_hot = {nullptr, false, 0};

// The calling thread's log, made on first use; null without memory or a
// thread slot.
EventRing* MakeLog() {
  static ThreadSlot slot;
  if (ThreadOwned* owned = slot.Get()) return static_cast<EventRing*>(owned);
  auto* log = new (std::nothrow) EventRing;
  if (log != nullptr && !slot.Set(log)) {
    delete log;
    return nullptr;
  }
  return log;
}

void Record(BookkeepingEvent::Kind kind, const void* subject,
            int32_t opcode = 0, int32_t error = 0, int32_t created = 0) {
  EventRing* kept = t_hot.log;
  if (kept == nullptr) return;
  EventRing& log = *kept;
  log.events[log.next] = {kind, subject, opcode, error, created};
  log.next = (log.next + 1) % kBookkeepingLogLimit;
  if (log.count < kBookkeepingLogLimit) ++log.count;
}

bool IsOpenRequest(int32_t opcode) {
  return opcode == kOpOpen || opcode == kOpShare;
}

}  // namespace

bool OperationNeedsOpenFile(int32_t opcode) {
  return opcode >= 0 && opcode < static_cast<int32_t>(kNeedsOpenFile.size()) &&
         kNeedsOpenFile[static_cast<size_t>(opcode)];
}

std::vector<BookkeepingEvent> BookkeepingLog() {
  std::vector<BookkeepingEvent> events;
  if (t_hot.log == nullptr) return events;
  const EventRing& log = *t_hot.log;
  events.reserve(log.count);
  const size_t first =
      (log.next + kBookkeepingLogLimit - log.count) % kBookkeepingLogLimit;
  for (size_t i = 0; i < log.count; ++i)
    events.push_back(log.events[(first + i) % kBookkeepingLogLimit]);
  return events;
}

void ClearBookkeepingLog() {
  if (t_hot.log == nullptr) t_hot.log = MakeLog();
  if (t_hot.log == nullptr) return;
  t_hot.log->next = 0;
  t_hot.log->count = 0;
}

void OverrideStateCheck(int32_t answer) {
  t_hot.override_state_check = true;
  t_hot.state_check_answer = answer;
}

void ClearStateCheckOverride() { t_hot.override_state_check = false; }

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
  if (fcb != nullptr) fcb->call_flags |= kCallRemember;
  const HotState& hot = t_hot;
  if (hot.override_state_check) {
    answer = hot.state_check_answer;
  } else if (fcb != nullptr) {
    const bool open = (fcb->status & kStatusOpen) != 0;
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
  if (fcb == nullptr || error != 0) return;
  if (IsOpenRequest(opcode)) fcb->status |= kStatusOpen;
  if (opcode == kOpClose) fcb->status &= ~kStatusOpen;
}

int32_t Qor$getLogoutNumber(FileDecl*) { return kLogoutNumber; }

}  // extern "C"

}  // namespace q9dos
