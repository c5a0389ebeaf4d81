// The host's string stack (Qor$PushString, Qor$PopString, Qor$PopTemp,
// Qor$freestr, Qor$StackHeap) and its accessors for the host API.
//
// Decisions of this runtime:
// - Each thread has its own stack. Qor$PushString copies the bytes; the
//   stack owns the copy. A null text pushes a null string of length 0 (a
//   length given with a null text is ignored, nothing is read).
// - Qor$PopTemp hands the top string to the slot: the slot owns a
//   zero-terminated copy (one byte more than its length) until Qor$freestr.
//   A string pushed as null pops as null. An empty stack, or a null slot,
//   gives null and 0 and pops nothing.
// - Qor$PopString copies at most `size` bytes into `buffer`, clears the rest
//   of the buffer to zero bytes (no stale tail from an earlier, longer value)
//   and returns the number copied. It pops even when nothing can be stored
//   (null buffer); an empty stack stores nothing and returns 0.
// - Qor$StackHeap: every pushed string is already a copy that outlives any
//   control block, so nothing needs to move; the mark is recorded on the top
//   string and does nothing on an empty stack.
// - Strings here do not come from Qor$Alloc, so they never count among the
//   driver's outstanding blocks. Qor$freestr of a null or empty slot is
//   harmless.
// - The hooks in force (q9dos/host_services.hpp: ServiceHooks) are told of
//   every push, every pop that took a string and every mark, with the
//   thread's stack as the call left it: its depth and its top string's mark.
#ifndef Q9_RUNTIME_SERVICES_STRING_STACK_H_
#define Q9_RUNTIME_SERVICES_STRING_STACK_H_

#include <cstddef>
#include <string>

#include "host/driver_services.h"

namespace q9dos {

// Strings on the calling thread's stack.
size_t StringsOnStack();
// Pops the top string; "" on an empty stack.
std::string PopTopString();

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_STRING_STACK_H_
