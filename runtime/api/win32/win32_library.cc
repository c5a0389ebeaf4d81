// Shared libraries on Windows: LoadLibraryA and GetProcAddress, which finds
// exported data as well as functions.
#include <windows.h>

#include <string>

#include "runtime/api/driver_library.h"

namespace q9dos {

namespace {
// Turns the GetLastError code after LoadLibraryA into the text that Load puts in its message; two
// common causes get a sentence, and any other code is given as a number.
std::string Win32LoadError(DWORD code) {
  switch (code) {
    case ERROR_MOD_NOT_FOUND:
      return "the file or a library it needs was not found";
    case ERROR_BAD_EXE_FORMAT:
      return "it is built for another pointer width or platform";
    default:
      return "Windows error " + std::to_string(code);
  }
}
}  // namespace

void* OpenSharedLibrary(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) *error = Win32LoadError(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* FindSharedSymbol(void* library, const char* name) {
  // Casting to void* lets Load look up the data record and the entry function in the same way.
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseSharedLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace q9dos
