/*
 * Keeps process-wide counts of module starts, stops and init calls from the service watch.
 * Defining `g_watching` puts the watch in force during static initialisation, before main. Both
 * counters are atomic, so any thread may note or read them.
 */
#include "runtime/testing/module_counts.h"

#include <atomic>

#include "runtime/testing/service_watch.h"

namespace q9dos {

namespace {

std::atomic<size_t> g_started{0};
std::atomic<uint64_t> g_init_calls{0};

const bool g_watching = WatchServiceCalls();

}  // namespace

void NoteModuleCall(const ServiceCall& call) {
  switch (call.kind) {
    case ServiceCall::kModuleStart:
      // Only starts that report no error count. Every stop subtracts one.
      if (call.error == 0) g_started.fetch_add(1);
      break;
    case ServiceCall::kModuleStop:
      g_started.fetch_sub(1);
      break;
    case ServiceCall::kInit:
      g_init_calls.fetch_add(1);
      break;
    default:
      break;
  }
}

size_t StartedModuleCount() { return g_started.load(); }
uint64_t ModuleInitCalls() { return g_init_calls.load(); }

}  // namespace q9dos
