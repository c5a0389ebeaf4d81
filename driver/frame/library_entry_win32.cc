// The DLL's entry on Windows: the loader calls DllMain with the module
// handle and the reason (process or thread attach and detach).
#include <windows.h>

#include "driver/frame/module.h"
#include "host/driver_entry.h"

namespace q9dos {

namespace {

// The exports live in the driver's static archive; naming them here makes
// the linker put them into the DLL for the module definition file to export.
__attribute__((used)) const void* const kExports[] = {&Dos$DrvReg};

}  // namespace

}  // namespace q9dos

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return q9dos::LibraryEntry(reinterpret_cast<uintptr_t>(instance), reason, reserved);
}
