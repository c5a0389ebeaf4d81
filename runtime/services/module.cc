/*
 * Keeps a mutex-guarded registry that maps each module handle to its start-up table. __sysinit
 * checks the descriptor, sorts a copy of the table by priority, registers it and then runs the
 * start-up routines. __systerm takes the table out of the registry and runs the shutdown routines
 * backwards.
 */
#include "runtime/services/module.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "host/host_errors.h"
#include "runtime/services/service_hooks.h"

namespace q9dos {

namespace {

using Table = std::vector<ModuleInitEntry>;

struct Registry {
  std::mutex mutex;
  std::map<uintptr_t, Table> started;
};

// Lives for the whole process: modules may stop while statics are torn down.
Registry& Modules() {
  static Registry* const registry = new Registry;
  return *registry;
}

bool ByPriority(const ModuleInitEntry& a, const ModuleInitEntry& b) {
  return a.priority < b.priority;
}

void Report(ServiceCall::Kind kind, uintptr_t module_handle, int32_t answer) {
  ServiceCall call{};
  call.kind = kind;
  call.handle = module_handle;
  call.error = answer;
  NoteServiceCall(call);
}

int32_t Start(const ModuleDescriptor* module, uintptr_t module_handle) {
  // The two table pointers must be both null or both set. Both null gives an empty table that is
  // still registered, so that handle counts as started.
  if (module == nullptr || module->size < sizeof(ModuleDescriptor) ||
      (module->init_begin == nullptr) != (module->init_end == nullptr) ||
      module->init_end < module->init_begin) {
    return kErrInvalidParameter;
  }
  Table table(module->init_begin, module->init_end);
  // stable_sort keeps entries of equal priority in table order: priorities 2, 1a, 1b become 1a,
  // 1b, 2. Walking backwards at shutdown then gives 2, 1b, 1a.
  std::stable_sort(table.begin(), table.end(), ByPriority);
  {
    Registry& modules = Modules();
    std::lock_guard<std::mutex> hold(modules.mutex);
    if (!modules.started.emplace(module_handle, table).second) {
      return kErrAlreadyExists;
    }
  }
  for (const ModuleInitEntry& entry : table) {
    if (entry.startup != nullptr) entry.startup(0);
  }
  return 0;
}

}  // namespace

extern "C" {

int32_t __sysinit(const ModuleDescriptor* module, uintptr_t module_handle) {
  const int32_t answer = Start(module, module_handle);
  Report(ServiceCall::kModuleStart, module_handle, answer);
  return answer;
}

void __systerm(uintptr_t module_handle) {
  Table table;
  {
    Registry& modules = Modules();
    std::lock_guard<std::mutex> hold(modules.mutex);
    auto found = modules.started.find(module_handle);
    if (found == modules.started.end()) return;
    // The table is moved out and erased while the lock is held. The routines then run unlocked,
    // and a repeated __systerm for the same handle finds nothing.
    table = std::move(found->second);
    modules.started.erase(found);
  }
  for (auto entry = table.rbegin(); entry != table.rend(); ++entry) {
    if (entry->shutdown != nullptr) entry->shutdown(1);
  }
  Report(ServiceCall::kModuleStop, module_handle, /*answer=*/0);
}

void Qor$init() { Report(ServiceCall::kInit, /*module_handle=*/0, /*answer=*/0); }

void Qor$FREEqueue(void*) {}

}  // extern "C"

}  // namespace q9dos
