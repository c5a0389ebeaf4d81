// Property assignments (OP_SET_PROP, OP_SET_KEY_PROP): the trace settings
// and level of a file, and the values of its memos.
#ifndef Q9_DRIVER_PROPS_PROPERTY_ASSIGNMENTS_H_
#define Q9_DRIVER_PROPS_PROPERTY_ASSIGNMENTS_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

// Assigns `value` (`length` bytes followed by a zero byte) to property
// `property` (decimal text, read as atoi does). With a negative index -m it
// sets the value of memo m (properties 31935 and 31744 only; the value is
// cut to the memo's buffer and the rest of the buffer cleared, and a memo
// without a buffer receives nothing); otherwise the
// index is ignored and the file's property is assigned:
//   29441  refused with 80
//   29442  appends the value and "\r\n" to the trace log (when tracing)
//   29443  a value: trace into that log; empty: stop tracing
//   29446  the level: the value's number, 0 clears it
//   29481  details: the low 8 bits of the value's number
// Any other number changes nothing. Returns 0, 80 for 29441, or 8 when a
// new trace log name cannot be stored (tracing then stays as it was).
// `reg` is the driver's registration record.
int SetProperty(Drv_FCB* fcb, const char* property, int32_t index, const DrvReg& reg,
                uint32_t length, const char* value);

// Keys have no assignable properties: changes nothing and returns 0.
int SetKeyProperty(Drv_KCB* key, const char* property, int32_t index, const char* value,
                   uint32_t length);

// The level assignment: n of 0 clears `status` bit 15 and keeps
// `level_code`; any other n sets bit 15 and `level_code` to 101 - n, with n
// limited to 1..100.
void SetLevel(Drv_FCB* fcb, int32_t n);

}  // namespace q9dos

#endif  // Q9_DRIVER_PROPS_PROPERTY_ASSIGNMENTS_H_
