// The rows of the property operations: they prepare the strings and the
// index that the frame took for the property routines of props/.
#ifndef Q9_DRIVER_FRAME_PROPERTY_ROWS_H_
#define Q9_DRIVER_FRAME_PROPERTY_ROWS_H_

#include "driver/frame/call.h"

namespace q9dos {

// Opcode: OP_SET_PROP. First string the value, second the property number,
// first value the index.
void SetPropertyRow(Call& call);
// Opcode: OP_GET_PROP. First string the property number, first value the
// index; the answer is the call's result text.
void GetPropertyRow(Call& call);
// Opcode: OP_SET_KEY_PROP. As OP_SET_PROP, on the call's key.
void SetKeyPropertyRow(Call& call);
// Opcode: OP_GET_KEY_PROP. As OP_GET_PROP, on the call's key; the first
// value after the key is the component number.
void GetKeyPropertyRow(Call& call);

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_PROPERTY_ROWS_H_
