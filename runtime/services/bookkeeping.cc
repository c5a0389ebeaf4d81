/*
 * Keeps the host's open or closed view of each file in its control block's status bit and reports
 * every service call to the hooks through Report. drv_check_state reads that bit to refuse a call,
 * and a check_state hook may then replace its answer. drv_update_state changes the bit only for an
 * open, share or close that ended with error 0, so the bit follows successful calls alone.
 */
#include "runtime/services/bookkeeping.h"

#include <array>
#include <iterator>

#include "host/host_errors.h"
#include "runtime/services/service_hooks.h"

namespace q9dos {

namespace {

constexpr int32_t kOpClose = 7;
constexpr int32_t kOpOpen = 25;
constexpr int32_t kOpShare = 48;

constexpr int32_t kNeedOpenFile[] = {1,  4,  13, 14, 16, 20, 21, 24, 27, 29, 30, 31, 32,
                                     41, 43, 50, 51, 52, 53, 54, 55, 59, 61, 63, 66, 82};
static_assert(std::size(kNeedOpenFile) == 26, "one entry per code");

// Builds the 256-entry lookup at compile time; each listed code sets its own entry to true, and
// every other entry stays false.
constexpr std::array<bool, 256> BuildNeedOpenFile() {
  std::array<bool, 256> need{};
  for (int32_t code : kNeedOpenFile) need[static_cast<size_t>(code)] = true;
  return need;
}
constexpr std::array<bool, 256> kNeedsOpenFile = BuildNeedOpenFile();

void Report(ServiceCall::Kind kind, const void* subject, int32_t opcode = 0,
            int32_t error = 0, int32_t created = 0) {
  ServiceCall call{};
  call.kind = kind;
  call.subject = subject;
  call.opcode = opcode;
  call.error = error;
  call.created = created;
  NoteServiceCall(call);
}

bool IsOpenRequest(int32_t opcode) { return opcode == kOpOpen || opcode == kOpShare; }

}  // namespace

bool OperationNeedsOpenFile(int32_t opcode) {
  // Codes below 0 or at 256 and above fall outside the lookup and count as not needing an open
  // file. For example, opcode 300 gives false and may run on a closed file.
  return opcode >= 0 && opcode < static_cast<int32_t>(kNeedsOpenFile.size()) &&
         kNeedsOpenFile[static_cast<size_t>(opcode)];
}

extern "C" {

void Qor$ThreadedFileOpen(FileDecl* file) { Report(ServiceCall::kThreadedOpen, file); }

void Qor$ThreadedFileClose(FileDecl* file) { Report(ServiceCall::kThreadedClose, file); }

int32_t Qor$activate_drv(FileDecl* file, int32_t mode, int32_t, int32_t, int32_t, int32_t,
                         int32_t) {
  Report(ServiceCall::kActivate, file, mode);
  return 0;
}

int32_t Qor$deactivate_drv(FileDecl* file) {
  Report(ServiceCall::kDeactivate, file);
  return 0;
}

int32_t drv_check_state(Drv_FCB* fcb, Drv_KCB*, int32_t opcode, const char*, uint32_t) {
  int32_t answer = 0;
  if (fcb != nullptr) {
    // Set before any refusal is decided, so even a call that is refused leaves its control block
    // marked.
    fcb->call_flags |= kCallRemember;
    const bool open = (fcb->status & kStatusOpen) != 0;
    if (!open && OperationNeedsOpenFile(opcode)) {
      answer = kErrFileNotOpen;
    } else if (open && IsOpenRequest(opcode)) {
      answer = kErrFileAlreadyOpen;
    }
  }
  // The hook receives the runtime's own answer and returns the one that is used. The report below
  // carries that final answer, not the runtime's.
  const ServiceHooks* hooks = g_service_hooks;
  if (hooks != nullptr && hooks->check_state != nullptr) {
    answer = hooks->check_state(fcb, opcode, answer);
  }
  Report(ServiceCall::kCheckState, fcb, opcode, answer);
  return answer;
}

void drv_update_state(Drv_FCB* fcb, Drv_KCB*, int32_t opcode, int32_t error,
                      int32_t created) {
  // A failed call leaves the status untouched, so an open that ends with an error keeps the file
  // marked closed.
  if (fcb != nullptr && error == 0) {
    if (IsOpenRequest(opcode)) fcb->status |= kStatusOpen;
    if (opcode == kOpClose) fcb->status &= ~kStatusOpen;
  }
  Report(ServiceCall::kUpdateState, fcb, opcode, error, created);
}

int32_t Qor$getLogoutNumber(FileDecl*) { return kLogoutNumber; }

}  // extern "C"

}  // namespace q9dos
