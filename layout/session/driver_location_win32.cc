// The module that holds this code, from the address of one of its
// functions: the executable, or a DLL such as dosfile.dll.
#if defined(_WIN32)

#include <windows.h>

#include <vector>

#include "layout/session/driver_location.h"

namespace q9dos {

std::filesystem::path ThisModuleFolder() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ThisModuleFolder), &module))
    return {};
  // A path longer than the buffer comes back cut to its size: grow it.
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    std::vector<wchar_t> path(size);
    const DWORD length = GetModuleFileNameW(module, path.data(), size);
    if (length == 0) return {};
    if (length < size) return std::filesystem::path(path.data()).parent_path();
  }
  return {};
}

}  // namespace q9dos

#endif  // _WIN32
