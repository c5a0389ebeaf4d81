// What tests see of module start-up (runtime/services/module.h) through the
// service watch (service_watch.h). Counts are process-wide.
#ifndef Q9_RUNTIME_TESTING_MODULE_COUNTS_H_
#define Q9_RUNTIME_TESTING_MODULE_COUNTS_H_

#include <cstddef>
#include <cstdint>

#include "host/driver_services.h"

namespace q9dos {

// Modules started with __sysinit and not yet stopped.
size_t StartedModuleCount();
// Calls of Qor$init since start-up.
uint64_t ModuleInitCalls();

}  // namespace q9dos

#endif  // Q9_RUNTIME_TESTING_MODULE_COUNTS_H_
