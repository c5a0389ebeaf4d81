// The shared library's entry on ELF systems: the loader runs the constructor
// at load and the destructor at unload, standing in for process attach and
// detach. The module handle is an address inside this library, which tells
// this module apart from any other in the process.
#include "driver/frame/module.h"
#include "host/driver_entry.h"

namespace q9dos {

namespace {

// The exports live in the driver's static archive; naming them here makes
// the linker put them into the shared library.
__attribute__((used)) const void* const kExports[] = {&Dos$DrvReg};

uintptr_t ThisModule() { return reinterpret_cast<uintptr_t>(&kExports); }

__attribute__((constructor)) void AttachLibrary() {
  LibraryEntry(ThisModule(), kProcessAttach, nullptr);
}

__attribute__((destructor)) void DetachLibrary() {
  LibraryEntry(ThisModule(), kProcessDetach, nullptr);
}

}  // namespace

}  // namespace q9dos
