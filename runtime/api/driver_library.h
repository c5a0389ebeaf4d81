// runtime/api: the public surface for host programs. Loading a driver
// library (q9dos/driver_library.hpp) and declaring files to it and calling
// its entry point (q9dos/host_api.hpp), used unqualified inside the project.
// May use every other runtime subsystem and host/.
#ifndef Q9_RUNTIME_API_DRIVER_LIBRARY_H_
#define Q9_RUNTIME_API_DRIVER_LIBRARY_H_

#include <string>

#include "host/records.h"
#include "q9dos/driver_library.hpp"

namespace q9dos {

// Platform layer: open a library, find a symbol, close, and describe the
// last failure. Implemented once per platform.
void* OpenSharedLibrary(const std::string& path, std::string* error);
void* FindSharedSymbol(void* library, const char* name);
void CloseSharedLibrary(void* library);

}  // namespace q9dos

#endif  // Q9_RUNTIME_API_DRIVER_LIBRARY_H_
