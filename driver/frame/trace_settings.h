// The trace settings of a new control block, read from section "XNDOS" of
// the user's profile once in the block's life.
#ifndef Q9_DRIVER_FRAME_TRACE_SETTINGS_H_
#define Q9_DRIVER_FRAME_TRACE_SETTINGS_H_

#include "host/records.h"

namespace q9dos {

// Size of the trace log name buffer, terminating zero included.
constexpr uint32_t kTraceNameSize = 261;

// Sets `profiling` from "Profile" (low byte); when that is nonzero also the
// trace log name from "TraceFile" ("DOS.LOG" when empty or absent) and
// `details` (ReadDetails). Without memory for the name, tracing stays off.
void ReadTraceSettings(Drv_FCB* fcb);

// Sets `details` from "Details" (low byte). A declaration whose attrs bit 0
// is set takes the setting only when one of the file's driver strings is
// "ALLOWDETAILS" in any mix of case; otherwise `details` keeps its value.
void ReadDetails(Drv_FCB* fcb);

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_TRACE_SETTINGS_H_
