/*
 * Mirrors each thread's string stack from the depth and top mark that every string call reports.
 * Pops go through the driver services, and ClearStringStack pops as many strings as the last
 * report showed.
 */
#include "runtime/testing/string_stack_watch.h"

#include "runtime/testing/service_watch.h"

namespace q9dos {

namespace {

// The calling thread's stack as its last string call left it.
struct StackSeen {
  uint32_t depth;
  bool top_marked;
};
// Each thread starts with an empty stack and sees only its own calls.
thread_local StackSeen t_seen = {0, false};

const bool g_watching = WatchServiceCalls();

}  // namespace

void NoteStringCall(const ServiceCall& call) { t_seen = {call.strings, call.top_marked}; }

size_t StringStackDepth() { return t_seen.depth; }

std::string PopStringResult() {
  CountedString slot{};
  Qor$PopTemp(&slot);
  // A null text gives "". The slot is freed either way.
  std::string text = slot.text != nullptr ? std::string(slot.text, slot.length) : "";
  Qor$freestr(&slot);
  return text;
}

bool TopStringMarkedHeap() { return t_seen.depth > 0 && t_seen.top_marked; }

void ClearStringStack() {
  // The depth is read once at the start, so the loop pops exactly that many strings.
  for (size_t left = StringStackDepth(); left > 0; --left) PopStringResult();
}

}  // namespace q9dos
