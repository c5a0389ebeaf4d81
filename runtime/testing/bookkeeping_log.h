// What tests see of the bookkeeping services (runtime/services/bookkeeping.h)
// through the service watch (service_watch.h): the calls a thread made, and
// an answer of the state check of their own.
#ifndef Q9_RUNTIME_TESTING_BOOKKEEPING_LOG_H_
#define Q9_RUNTIME_TESTING_BOOKKEEPING_LOG_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/driver_services.h"

namespace q9dos {

// One bookkeeping call, as the runtime reported it (ServiceCall).
struct BookkeepingEvent {
  enum Kind : uint8_t {
    kThreadedOpen,
    kThreadedClose,
    kActivate,
    kDeactivate,
    kCheckState,
    kUpdateState,
  };
  Kind kind;
  const void* subject;  // the FileDecl, or the Drv_FCB for the state calls
  int32_t opcode;       // state calls; the mode for kActivate
  int32_t error;        // kUpdateState: the call's error; kCheckState: answer
  int32_t created;      // kUpdateState only
};

// The calling thread's most recent bookkeeping calls since its last
// ClearBookkeepingLog, oldest first (at most kBookkeepingLogLimit of them);
// empty on a thread that never cleared its log.
constexpr size_t kBookkeepingLogLimit = 1024;
std::vector<BookkeepingEvent> BookkeepingLog();
// Empties the calling thread's log and keeps it from now on.
void ClearBookkeepingLog();

// Makes every later drv_check_state of the calling thread answer `answer`
// (0 lets every call run, -1 skips calls silently, a host error number
// refuses them) until ClearStateCheckOverride. The check still marks the
// control block, and the log records the answer given.
void OverrideStateCheck(int32_t answer);
void ClearStateCheckOverride();

}  // namespace q9dos

#endif  // Q9_RUNTIME_TESTING_BOOKKEEPING_LOG_H_
