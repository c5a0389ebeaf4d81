// The operation codes of the driver's entry point: the public
// q9dos/opcodes.hpp, whose names the runtime and the driver use unqualified.
#ifndef Q9_HOST_OPCODES_H_
#define Q9_HOST_OPCODES_H_

#include "q9dos/opcodes.hpp"

#endif  // Q9_HOST_OPCODES_H_
