// The rows of the operation codes that DOS serves: for each code the routine
// that carries the operation out on a call whose frame is already prepared.
#ifndef Q9_DRIVER_FRAME_OPERATION_TABLE_H_
#define Q9_DRIVER_FRAME_OPERATION_TABLE_H_

#include <cstdint>

#include "driver/frame/call.h"

namespace q9dos {

using OperationRow = void (*)(Call& call);

// The row of `opcode`, or null when the driver does not serve it.
OperationRow FindOperationRow(int32_t opcode);

// Carries out the row of call.opcode; a code without a row fails with 80.
void CarryOutOperation(Call& call);

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_OPERATION_TABLE_H_
