#include "runtime/testing/bookkeeping_log.h"

#include <new>

#include "runtime/platform/thread_slot.h"
#include "runtime/testing/service_watch.h"

namespace q9dos {

namespace {

// A bookkeeping kind is the ServiceCall kind of the same name.
static_assert(BookkeepingEvent::kThreadedOpen ==
                      static_cast<int>(ServiceCall::kThreadedOpen) &&
                  BookkeepingEvent::kUpdateState ==
                      static_cast<int>(ServiceCall::kUpdateState),
              "the bookkeeping kinds open the list of ServiceCall kinds");

// The thread's log: a ring of the latest kBookkeepingLogLimit events, made
// by the thread's first ClearBookkeepingLog and owned by its thread slot,
// so that a thread that keeps no log holds none.
struct EventRing : ThreadOwned {
  BookkeepingEvent events[kBookkeepingLogLimit];
  size_t next = 0;   // where the next event goes
  size_t count = 0;  // events held, at most kBookkeepingLogLimit
};

ThreadSlot& LogSlot() {
  static ThreadSlot slot;
  return slot;
}

EventRing* ThreadLog() { return static_cast<EventRing*>(LogSlot().Get()); }

// The calling thread's log, made on first use; null without memory or a
// thread slot.
EventRing* MakeLog() {
  if (EventRing* log = ThreadLog()) return log;
  auto* log = new (std::nothrow) EventRing;
  if (log != nullptr && !LogSlot().Set(log)) {
    delete log;
    return nullptr;
  }
  return log;
}

struct Override {
  bool active;
  int32_t answer;
};
thread_local Override t_override = {false, 0};

const bool g_watching = WatchServiceCalls();

}  // namespace

void NoteBookkeepingCall(const ServiceCall& call) {
  EventRing* log = ThreadLog();
  if (log == nullptr) return;
  log->events[log->next] = {static_cast<BookkeepingEvent::Kind>(call.kind), call.subject,
                            call.opcode, call.error, call.created};
  log->next = (log->next + 1) % kBookkeepingLogLimit;
  if (log->count < kBookkeepingLogLimit) ++log->count;
}

int32_t AnswerStateCheck(int32_t answer) {
  return t_override.active ? t_override.answer : answer;
}

std::vector<BookkeepingEvent> BookkeepingLog() {
  std::vector<BookkeepingEvent> events;
  const EventRing* log = ThreadLog();
  if (log == nullptr) return events;
  events.reserve(log->count);
  const size_t first =
      (log->next + kBookkeepingLogLimit - log->count) % kBookkeepingLogLimit;
  for (size_t i = 0; i < log->count; ++i)
    events.push_back(log->events[(first + i) % kBookkeepingLogLimit]);
  return events;
}

void ClearBookkeepingLog() {
  EventRing* log = MakeLog();
  if (log == nullptr) return;
  log->next = 0;
  log->count = 0;
}

void OverrideStateCheck(int32_t answer) { t_override = {true, answer}; }

void ClearStateCheckOverride() { t_override.active = false; }

}  // namespace q9dos
