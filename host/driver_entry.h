// The driver library's two exports, as host programs and tests see them:
// the registration record Dos$DrvReg and the entry point DOS.
#ifndef Q9_HOST_DRIVER_ENTRY_H_
#define Q9_HOST_DRIVER_ENTRY_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

// The driver library exports these two names and nothing else. On Windows the
// module definition file does the exporting; elsewhere the symbols must stay
// visible through the version script even though the driver's code is built
// with hidden visibility.
#if defined(_WIN32)
#define Q9_DRIVER_API
#else
#define Q9_DRIVER_API __attribute__((visibility("default")))
#endif

extern "C" {

// Carries out one operation `opcode` on the declared file `file`. `args` is
// the host's argument block: pointer-sized slots read in order. Numeric
// results are the return value; string results go onto the host's string
// stack; errors go to the host's error state.
Q9_DRIVER_API uintptr_t DOS(int32_t opcode, FileDecl* file, uintptr_t* args);

// The registration record by which a host finds and identifies the driver.
Q9_DRIVER_API extern const DrvReg Dos$DrvReg;

}  // extern "C"

}  // namespace q9dos

#endif  // Q9_HOST_DRIVER_ENTRY_H_
