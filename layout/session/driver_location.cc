/*
 * Builds the default driver path in the module's folder, or the current one; an installed build
 * uses Q9_INSTALLED_DRIVER only when nothing is beside the module.
 */
#include "layout/session/driver_location.h"

namespace q9dos {

std::string DefaultDriverPath() {
  std::filesystem::path folder = ThisModuleFolder();
  if (folder.empty()) folder = ".";
  const std::filesystem::path beside = folder / kDefaultDriverName;
#if defined(Q9_INSTALLED_DRIVER)
  std::error_code error;
  if (!std::filesystem::exists(beside, error) &&
      std::filesystem::exists(Q9_INSTALLED_DRIVER, error))
    return Q9_INSTALLED_DRIVER;
#endif
  return beside.string();
}

}  // namespace q9dos
