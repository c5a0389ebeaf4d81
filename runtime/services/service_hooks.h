// The hooks in force (q9dos/host_services.hpp: SetServiceHooks), as the
// bookkeeping, module and string services tell them of their calls.
#ifndef Q9_RUNTIME_SERVICES_SERVICE_HOOKS_H_
#define Q9_RUNTIME_SERVICES_SERVICE_HOOKS_H_

#include "q9dos/host_services.hpp"

namespace q9dos {

// The hooks in force, or null; set by SetServiceHooks only. Read in place
// (not through a call): the services that report to hooks run on every
// driver call, and without hooks a report costs one load and a test.
extern const ServiceHooks* g_service_hooks;

// Tells the hooks in force of `call`.
inline void NoteServiceCall(const ServiceCall& call) {
  const ServiceHooks* hooks = g_service_hooks;
  if (hooks != nullptr && hooks->called != nullptr) hooks->called(call);
}

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_SERVICE_HOOKS_H_
