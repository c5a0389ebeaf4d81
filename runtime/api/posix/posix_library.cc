// Shared libraries on POSIX: dlopen with every symbol bound at once, so a
// library that needs a missing symbol is refused at load time.
#include <dlfcn.h>

#include "runtime/api/driver_library.h"

namespace q9dos {

void* OpenSharedLibrary(const std::string& path, std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = dlerror();
    *error = text != nullptr ? text : "unknown error";
  }
  return handle;
}

void* FindSharedSymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseSharedLibrary(void* library) { dlclose(library); }

}  // namespace q9dos
