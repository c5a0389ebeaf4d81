// What tests see of the string stack (runtime/services/string_stack.h): its
// depth and top mark as the runtime reports them to the service watch
// (service_watch.h), and popping through the driver services.
#ifndef Q9_RUNTIME_TESTING_STRING_STACK_WATCH_H_
#define Q9_RUNTIME_TESTING_STRING_STACK_WATCH_H_

#include <cstddef>
#include <string>

#include "host/driver_services.h"

namespace q9dos {

// Strings on the calling thread's stack.
size_t StringStackDepth();
// Pops the top string (Qor$PopTemp); "" on an empty stack.
std::string PopStringResult();
// Whether Qor$StackHeap marked the top string; false on an empty stack.
bool TopStringMarkedHeap();
// Drops every string of the calling thread's stack.
void ClearStringStack();

}  // namespace q9dos

#endif  // Q9_RUNTIME_TESTING_STRING_STACK_WATCH_H_
