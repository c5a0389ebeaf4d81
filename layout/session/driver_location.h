// Where a program above the driver (q9dos, the SQLite extension, a test)
// finds the driver library by default: beside the executable or shared
// library that holds this code, so that a folder holding a program, or an
// extension, with the driver and the host runtime works wherever it is
// copied to.
#ifndef Q9_LAYOUT_SESSION_DRIVER_LOCATION_H_
#define Q9_LAYOUT_SESSION_DRIVER_LOCATION_H_

#include <filesystem>
#include <string>

namespace q9dos {

#if defined(_WIN32)
inline constexpr const char* kDefaultDriverName = "Q9DOSX.dll";
#else
inline constexpr const char* kDefaultDriverName = "libq9dosx.so";
#endif

// The folder of the executable or shared library (dosfile.so, dosfile.dll)
// that this code is linked into; empty when the system cannot tell.
std::filesystem::path ThisModuleFolder();

// kDefaultDriverName in ThisModuleFolder() (the current folder when that is
// unknown). A build configured for installation on Linux
// (Q9_INSTALLED_DRIVER) loads the installed driver when none is beside it.
std::string DefaultDriverPath();

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_DRIVER_LOCATION_H_
