// The module that holds this code, from the dynamic loader: its link map
// entry names a shared library by the path it was loaded from, and the
// executable by no name at all, which /proc/self/exe then gives.
#if !defined(_WIN32)

#include <dlfcn.h>
#include <link.h>

#include "layout/session/driver_location.h"

namespace q9dos {

std::filesystem::path ThisModuleFolder() {
  Dl_info info{};
  link_map* module = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&ThisModuleFolder), &info,
              reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) != 0 &&
      module != nullptr && module->l_name != nullptr && module->l_name[0] != 0)
    return std::filesystem::path(module->l_name).parent_path();
  std::error_code error;
  const std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace q9dos

#endif  // !_WIN32
