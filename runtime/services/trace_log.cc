#include "runtime/services/trace_log.h"

#include <chrono>
#include <cstdio>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/services/clock.h"
#include "runtime/services/errors.h"
#include "runtime/services/platform_process.h"

namespace q9dos {

namespace {

TraceStamp StampNow() {
  const auto now = std::chrono::system_clock::now();
  const auto since_epoch = now.time_since_epoch();
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch)
          .count() %
      1000;
  return {PlatformLocalTime(std::chrono::system_clock::to_time_t(now)),
          static_cast<uint32_t>(milliseconds), PlatformProcessId()};
}

std::string ErrorText(int32_t error) {
  if (error == 0) return "error=0";
  if (error == -1) return "error=-1 (not reported)";
  return "error=" + DescribeHostError(error);
}

std::string DetailsText(const Drv_FCB& fcb) {
  char text[160];
  std::snprintf(text, sizeof text,
                " position=%lu next_pos=%lu file_size=%lu last_bytes=%lu"
                " lock_depth=%u status=0x%lx",
                static_cast<unsigned long>(fcb.position),
                static_cast<unsigned long>(fcb.next_pos),
                static_cast<unsigned long>(fcb.file_size),
                static_cast<unsigned long>(fcb.last_bytes),
                static_cast<unsigned>(fcb.lock_depth),
                static_cast<unsigned long>(fcb.status));
  return text;
}

// Opens the log for one line; 0 when it cannot be had.
uint32_t OpenLog(const char* name) {
  uint32_t handle = 0;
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
  if (__OsSeekFile(handle, /*offset=*/0, kSeekFromEnd) != 0) return;
  uint32_t put = 0;
  __OsWriteFile(handle, static_cast<uint32_t>(line.size()), line.data(), &put);
}

}  // namespace

std::string FormatTraceLine(const TraceStamp& stamp, const Drv_FCB& fcb,
                            const Drv_KCB* key, const char* driver_name,
                            int32_t opcode, int32_t error, uint32_t ticks) {
  char when[40];
  const std::tm& t = stamp.local_time;
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d.%03u",
                t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec, stamp.milliseconds % 1000);
  const char* op_name = OpcodeName(opcode);
  std::string line = when;
  line += " pid=" + std::to_string(stamp.process_id);
  line += ' ';
  line += driver_name != nullptr ? driver_name : "?";
  line += ' ';
  line += op_name != nullptr ? op_name : "UNKNOWN";
  line += "(" + std::to_string(opcode) + ") \"";
  line += fcb.name != nullptr ? fcb.name : "";
  line += '"';
  if (key != nullptr) line += " key=" + std::to_string(key->number);
  line += ' ' + ErrorText(error);
  line += " ticks=" + std::to_string(ticks);
  if (fcb.details != 0) line += DetailsText(fcb);
  line += "\r\n";
  return line;
}

extern "C" {

void drv_TraceOp(Drv_FCB* fcb, Drv_KCB* key, const char* driver_name,
                 int32_t opcode, int32_t error, uint32_t ticks) {
  if (fcb == nullptr) return;
  const std::string line = FormatTraceLine(StampNow(), *fcb, key,
                                           driver_name, opcode, error, ticks);
  const uint32_t held = fcb->trace_handle;
  if (held != 0) {
    AppendLine(held, line);
    return;
  }
  if (fcb->trace_name == nullptr || fcb->trace_name[0] == '\0') return;
  const uint32_t handle = OpenLog(fcb->trace_name);
  if (handle == 0) return;
  AppendLine(handle, line);
  __OsCloseFile(handle);
}

}  // extern "C"

}  // namespace q9dos
