// drv_TraceOp: one line in the trace log for every traced call, in the form
// of runtime/services/trace_line.h.
//
// Writing: with `trace_handle` 0 the log `trace_name` is opened for each
// line through the host file services (__OsOpenFile, mode 2), created
// (__OsCreateFile) only when it does not exist, so a log that cannot be
// opened for another reason is never cut; the line is written at the end
// and the log closed again. An open refused with 32 (another writer holds
// the log) is tried twice more after a pause of 1 ms. With `trace_handle`
// not 0 the line is written at the end through that handle, which stays
// open. Tracing never fails a call: a null control block, a null
// `trace_name` (with no handle) and every file service failure write
// nothing and report nothing.
#ifndef Q9_RUNTIME_SERVICES_TRACE_LOG_H_
#define Q9_RUNTIME_SERVICES_TRACE_LOG_H_

#include <cstdint>

#include "host/driver_services.h"
#include "runtime/services/trace_line.h"

namespace q9dos {

constexpr uint32_t kTraceOpenMode = 2;
constexpr int kTraceOpenAttempts = 3;

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_TRACE_LOG_H_
