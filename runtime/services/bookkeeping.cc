#include "runtime/services/bookkeeping.h"

#include <array>
#include <iterator>

#include "host/host_errors.h"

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

// The thread's log: a ring of the latest kBookkeepingLogLimit events. Plain
// data, so the thread's copy needs no construction and a call that records
// costs no allocation (these services run on every call of a driver).
struct EventRing {
  BookkeepingEvent events[kBookkeepingLogLimit];
  size_t next;   // where the next event goes
  size_t count;  // events held, at most kBookkeepingLogLimit
};
thread_local EventRing t_log;
thread_local bool t_override_state_check = false;
thread_local int32_t t_state_check_answer = 0;

void Record(BookkeepingEvent::Kind kind, const void* subject,
            int32_t opcode = 0, int32_t error = 0, int32_t created = 0) {
  EventRing& log = t_log;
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
  const EventRing& log = t_log;
  std::vector<BookkeepingEvent> events;
  events.reserve(log.count);
  const size_t first =
      (log.next + kBookkeepingLogLimit - log.count) % kBookkeepingLogLimit;
  for (size_t i = 0; i < log.count; ++i)
    events.push_back(log.events[(first + i) % kBookkeepingLogLimit]);
  return events;
}

void ClearBookkeepingLog() {
  t_log.next = 0;
  t_log.count = 0;
}

void OverrideStateCheck(int32_t answer) {
  t_override_state_check = true;
  t_state_check_answer = answer;
}

void ClearStateCheckOverride() { t_override_state_check = false; }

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
  if (t_override_state_check) {
    answer = t_state_check_answer;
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
