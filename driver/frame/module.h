// Loading and unloading of the driver library: the entry routine that the
// system calls, and the module descriptor whose start-up and shutdown
// routines the host runtime runs.
#ifndef Q9_DRIVER_FRAME_MODULE_H_
#define Q9_DRIVER_FRAME_MODULE_H_

#include <cstdint>

#include "host/driver_services.h"

namespace q9dos {

// Reasons the system passes to the entry routine.
constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;
constexpr uint32_t kThreadAttach = 2;
constexpr uint32_t kThreadDetach = 3;

// At process detach runs the module's shutdown routines (__systerm); stores
// the module handle; at process attach runs the start-up routines
// (__sysinit). Other reasons only store the handle. Returns 1.
int LibraryEntry(uintptr_t module_handle, uint32_t reason, void* reserved);

// The handle passed with the latest call of LibraryEntry.
uintptr_t ModuleHandle();

// What LibraryEntry hands to __sysinit: the list queue routine at priority 5
// and the scratch routine at priority 16, each serving start-up and shutdown.
const ModuleDescriptor& DriverModule();

// Start-up and shutdown alike leave the calling thread with no ScratchBuffer.
void ScratchRoutine(int shutdown);

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_MODULE_H_
