// The lines of the trace log that drv_TraceOp writes (trace_log.h). A line,
// ended by "\r\n" (as the lines the driver itself appends):
//
//   2026-03-14 09:26:53.589 pid=4242 DOS OP_NEXT(24) "/data/x.dat" error=33 (end of file)
//   ticks=2
//
// local date and time with milliseconds; the process id; the driver name;
// the operation's name and code (UNKNOWN for a code without a name); the
// file's name as the control block holds it (the full name once open),
// quoted; " key=N" with the key's number when the call names a key; the
// error and its message ("error=0" on success, "error=-1 (not reported)"
// for an operation that was not carried out); the elapsed clock ticks
// (100 per second). When the control block's `details` is not 0 the line
// goes on with the record state after the call:
//
//   ... ticks=0 position=200 next_pos=301 file_size=1000 last_bytes=100 lock_depth=0
//   status=0x41
#ifndef Q9_RUNTIME_SERVICES_TRACE_LINE_H_
#define Q9_RUNTIME_SERVICES_TRACE_LINE_H_

#include <cstdint>
#include <ctime>
#include <string>

#include "host/records.h"

namespace q9dos {

// The moment and process a line is written for.
struct TraceStamp {
  std::tm local_time;
  uint32_t milliseconds;
  uint32_t process_id;
};

// One line of the log, "\r\n" included.
std::string FormatTraceLine(const TraceStamp& stamp, const Drv_FCB& fcb,
                            const Drv_KCB* key, const char* driver_name, int32_t opcode,
                            int32_t error, uint32_t ticks);

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_TRACE_LINE_H_
