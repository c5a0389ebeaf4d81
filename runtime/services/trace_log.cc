/*
 * Writes one trace line per traced call. StampNow takes the wall-clock time and process id,
 * FormatTraceLine turns them into text, and drv_TraceOp appends it. The write goes through the
 * control block's held handle, or else the named log is opened for that line and closed again.
 * OpenLog and AppendLine use only the host file services, and any failure ends silently.
 */
#include "runtime/services/trace_log.h"

#include <chrono>
#include <string>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/services/clock.h"
#include "runtime/services/platform_process.h"

namespace q9dos {

namespace {

TraceStamp StampNow() {
  const auto now = std::chrono::system_clock::now();
  const auto since_epoch = now.time_since_epoch();
  // Milliseconds since the epoch modulo 1000 give the fraction of the current second, e.g. a count
  // ending in 589 gives 589; to_time_t supplies the whole seconds.
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000;
  return {PlatformLocalTime(std::chrono::system_clock::to_time_t(now)),
          static_cast<uint32_t>(milliseconds), PlatformProcessId()};
}

// Opens the log for one line; 0 when it cannot be had.
uint32_t OpenLog(const char* name) {
  uint32_t handle = 0;
  // Only a sharing violation loops; not-found creates the log, and any other error gives up at
  // once.
  for (int attempt = 1; attempt <= kTraceOpenAttempts; ++attempt) {
    const int error = __OsOpenFile(name, &handle, kTraceOpenMode);
    if (error == 0) return handle;
    if (error == kErrFileNotFound) {
      return __OsCreateFile(name, &handle, /*attributes=*/0) == 0 ? handle : 0;
    }
    if (error != kErrSharingViolation) return 0;
    Qor$DELAY(kDelayUnitsPerMillisecond);
  }
  return 0;
}

void AppendLine(uint32_t handle, const std::string& line) {
  // Seeking to the end before each write appends even when a held handle's position was moved by
  // other writes; a failed seek writes nothing.
  if (__OsSeekFile(handle, /*offset=*/0, kSeekFromEnd) != 0) return;
  uint32_t put = 0;
  __OsWriteFile(handle, static_cast<uint32_t>(line.size()), line.data(), &put);
}

}  // namespace

extern "C" {

void drv_TraceOp(Drv_FCB* fcb, Drv_KCB* key, const char* driver_name, int32_t opcode,
                 int32_t error, uint32_t ticks) {
  if (fcb == nullptr) return;
  const std::string line =
      FormatTraceLine(StampNow(), *fcb, key, driver_name, opcode, error, ticks);
  // A held handle belongs to the control block and is left open here.
  const uint32_t held = fcb->trace_handle;
  if (held != 0) {
    AppendLine(held, line);
    return;
  }
  if (fcb->trace_name == nullptr || fcb->trace_name[0] == '\0') return;
  const uint32_t handle = OpenLog(fcb->trace_name);
  if (handle == 0) return;
  AppendLine(handle, line);
  // Only a handle opened by this call is closed.
  __OsCloseFile(handle);
}

}  // extern "C"

}  // namespace q9dos
