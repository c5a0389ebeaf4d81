// The loadable extension: `.load PATH/dosfile` in the sqlite3 shell,
// conn.load_extension("PATH/dosfile") in Python. It loads the driver
// library that sits beside it (libq9dosx.so, Q9DOSX.dll), or the one that
// the environment variable Q9_DRIVER names, takes the folders that tables
// from a stored schema may reach from Q9_SQL_FOLDERS (stored_tables.h),
// and registers the dosfile module and the exact sums (exact_sums.h).
#include <cstdlib>
#include <string>

#include "layout/session/driver_location.h"
#include "runtime/api/driver_library.h"
#include "sqlite/dos_module.h"
#include "sqlite/exact_sums.h"
#include "sqlite/stored_tables.h"

SQLITE_EXTENSION_INIT1

namespace q9dos {

// The entry point is the extension's one exported symbol.
#if defined(_WIN32)
#define Q9_EXTENSION_EXPORT __declspec(dllexport)
#else
#define Q9_EXTENSION_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// The module's context, with the driver library that its entry point is in.
struct LoadedDriver : DosModuleContext {
  DriverLibrary library;
};

void DestroyDriver(void* context) {
  delete static_cast<LoadedDriver*>(static_cast<DosModuleContext*>(context));
}

std::string ChosenDriver() {
  if (const char* chosen = getenv("Q9_DRIVER"); chosen != nullptr && *chosen != 0)
    return chosen;
  return DefaultDriverPath();
}

}  // namespace

extern "C" Q9_EXTENSION_EXPORT int sqlite3_dosfile_init(sqlite3* db, char** message,
                                                        const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  auto* loaded = new LoadedDriver;
  std::string why;
  if (DriverLibrary::Load(ChosenDriver(), &loaded->library, &why) != 0) {
    delete loaded;
    *message = sqlite3_mprintf("dosfile: %s", why.c_str());
    return SQLITE_ERROR;
  }
  loaded->dos = loaded->library.Entry();
  AllowFoldersFromEnvironment(&loaded->allowed_folders);
  int rc = RegisterDosFileModule(db, loaded, DestroyDriver);
  if (rc == SQLITE_OK) rc = RegisterExactSums(db);
  if (rc != SQLITE_OK) *message = sqlite3_mprintf("dosfile: cannot register the module");
  return rc;
}

}  // namespace q9dos
