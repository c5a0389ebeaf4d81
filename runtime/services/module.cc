#include "runtime/services/module.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "host/host_errors.h"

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

std::atomic<uint64_t> g_init_calls{0};

bool ByPriority(const ModuleInitEntry& a, const ModuleInitEntry& b) {
  return a.priority < b.priority;
}

}  // namespace

size_t StartedModuleCount() {
  Registry& modules = Modules();
  std::lock_guard<std::mutex> hold(modules.mutex);
  return modules.started.size();
}

uint64_t ModuleInitCalls() { return g_init_calls.load(); }

extern "C" {

int32_t __sysinit(const ModuleDescriptor* module, uintptr_t module_handle) {
  if (module == nullptr || module->size < sizeof(ModuleDescriptor) ||
      (module->init_begin == nullptr) != (module->init_end == nullptr) ||
      module->init_end < module->init_begin) {
    return kErrInvalidParameter;
  }
  Table table(module->init_begin, module->init_end);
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

void __systerm(uintptr_t module_handle) {
  Table table;
  {
    Registry& modules = Modules();
    std::lock_guard<std::mutex> hold(modules.mutex);
    auto found = modules.started.find(module_handle);
    if (found == modules.started.end()) return;
    table = std::move(found->second);
    modules.started.erase(found);
  }
  for (auto entry = table.rbegin(); entry != table.rend(); ++entry) {
    if (entry->shutdown != nullptr) entry->shutdown(1);
  }
}

void Qor$init() { g_init_calls.fetch_add(1); }

void Qor$FREEqueue(void*) {}

}  // extern "C"

}  // namespace q9dos
