/*
 * Stores the hooks in force; SetServiceHooks swaps them and answers the previous ones.
 */
#include "runtime/services/service_hooks.h"

namespace q9dos {

const ServiceHooks* g_service_hooks = nullptr;

const ServiceHooks* SetServiceHooks(const ServiceHooks* hooks) {
  const ServiceHooks* previous = g_service_hooks;
  g_service_hooks = hooks;
  return previous;
}

}  // namespace q9dos
