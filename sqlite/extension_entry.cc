// The loadable extension: `.load PATH/dosfile` in the sqlite3 shell,
// conn.load_extension("PATH/dosfile") in Python. It loads the driver
// library that sits beside it (libq9dosx.so), or the one that the
// environment variable Q9_DRIVER names, registers the dosfile module and
// the exact sums (exact_sums.h).
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/api/driver_library.h"
#include "sqlite/dos_module.h"
#include "sqlite/exact_sums.h"

SQLITE_EXTENSION_INIT1

namespace {

struct LoadedDriver {
  DriverLibrary library;
  DosModuleContext context;
};

void DestroyDriver(void* context) {
  // The context is the second member; the object began at the first.
  auto* loaded = reinterpret_cast<LoadedDriver*>(
      static_cast<char*>(context) - offsetof(LoadedDriver, context));
  delete loaded;
}

std::string DriverBesideExtension() {
  if (const char* chosen = getenv("Q9_DRIVER"); chosen != nullptr && *chosen != 0)
    return chosen;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&DestroyDriver), &info) == 0 ||
      info.dli_fname == nullptr)
    return "libq9dosx.so";
  return (std::filesystem::path(info.dli_fname).parent_path() / "libq9dosx.so").string();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_dosfile_init(
    sqlite3* db, char** message, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  auto* loaded = new LoadedDriver;
  std::string why;
  if (DriverLibrary::Load(DriverBesideExtension(), &loaded->library, &why) != 0) {
    delete loaded;
    *message = sqlite3_mprintf("dosfile: %s", why.c_str());
    return SQLITE_ERROR;
  }
  loaded->context.dos = loaded->library.Entry();
  int rc = RegisterDosFileModule(db, &loaded->context, DestroyDriver);
  if (rc == SQLITE_OK) rc = RegisterExactSums(db);
  if (rc != SQLITE_OK) *message = sqlite3_mprintf("dosfile: cannot register the module");
  return rc;
}
