// What a program does to a file's trace log through properties: append its
// own lines, name another log, stop tracing.
#ifndef Q9_DRIVER_PROPS_TRACE_LOG_PROPERTY_H_
#define Q9_DRIVER_PROPS_TRACE_LOG_PROPERTY_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

// While the file is traced, appends `length` bytes of `text` and "\r\n" at
// the end of the log: through `trace_handle` when the host holds the log
// open (the handle stays open), else by opening `trace_name` for this line
// and closing it again. A log that does not exist is created; a log that
// exists but cannot be opened (held by another writer, no access) is left
// untouched. Nothing is reported: failures write nothing, or less.
void AppendToTraceLog(Drv_FCB* fcb, const char* text, uint32_t length);

// A non-empty name (its first byte not 0): closes the log the host holds
// open, traces into `name` (`length` bytes) from now on. Returns 8, with
// nothing changed, when the name cannot be stored. An empty name stops
// tracing and drops the name; a log the host holds open stays open.
int SetTraceLog(Drv_FCB* fcb, const char* name, uint32_t length);

}  // namespace q9dos

#endif  // Q9_DRIVER_PROPS_TRACE_LOG_PROPERTY_H_
