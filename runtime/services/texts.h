// Text services for drivers: drv_MakeCSTRING and drv_Strup.
//
// Decisions of this runtime:
// - drv_MakeCSTRING allocates with Qor$Alloc (free with Qor$Free). Lengths:
//   -1 zero-terminated, -2 the first byte (unsigned, 0 to 255) is the length
//   and the characters follow it, 0 or more the length itself. Any other
//   negative length, a null text, or a failed allocation gives null. Zero
//   bytes inside a counted text are copied as they are.
// - drv_Strup upper-cases the ASCII letters a to z in place (other bytes,
//   including OEM/ANSI letters above 127, are left alone, independent of the
//   C locale) and returns its argument; null gives null.
#ifndef Q9_RUNTIME_SERVICES_TEXTS_H_
#define Q9_RUNTIME_SERVICES_TEXTS_H_

#include "host/driver_services.h"

#endif  // Q9_RUNTIME_SERVICES_TEXTS_H_
