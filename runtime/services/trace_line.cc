/*
 * Builds one trace log line as text and leaves writing it to the caller. FormatTraceLine joins a
 * timestamp, the process id, the driver and operation names, the quoted file name, an optional key
 * number, the error text and the ticks. It appends the control block's record state only when
 * `details` asks for it. ErrorText and DetailsText are helpers used only by FormatTraceLine.
 */
#include "runtime/services/trace_line.h"

#include <cstdio>

#include "host/opcodes.h"
#include "runtime/services/errors.h"

namespace q9dos {

namespace {

// 0 and -1 get fixed texts; every other code is spelled out by DescribeHostError.
std::string ErrorText(int32_t error) {
  if (error == 0) return "error=0";
  if (error == -1) return "error=-1 (not reported)";
  return "error=" + DescribeHostError(error);
}

std::string DetailsText(const Drv_FCB& fcb) {
  // snprintf cuts the text at 160 bytes rather than overrunning; the six numbers and labels
  // normally fit.
  char text[160];
  std::snprintf(
      text, sizeof text,
      " position=%lu next_pos=%lu file_size=%lu last_bytes=%lu"
      " lock_depth=%u status=0x%lx",
      static_cast<unsigned long>(fcb.position), static_cast<unsigned long>(fcb.next_pos),
      static_cast<unsigned long>(fcb.file_size),
      static_cast<unsigned long>(fcb.last_bytes), static_cast<unsigned>(fcb.lock_depth),
      static_cast<unsigned long>(fcb.status));
  return text;
}

}  // namespace

std::string FormatTraceLine(const TraceStamp& stamp, const Drv_FCB& fcb,
                            const Drv_KCB* key, const char* driver_name, int32_t opcode,
                            int32_t error, uint32_t ticks) {
  char when[40];
  const std::tm& t = stamp.local_time;
  // std::tm counts years from 1900 and months from 0, hence the additions; `% 1000` keeps the
  // fraction to three digits even if the stamp carries more.
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d.%03u", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                stamp.milliseconds % 1000);
  // OpcodeName can give null for a code without a name, which then prints as UNKNOWN.
  const char* op_name = OpcodeName(opcode);
  std::string line = when;
  line += " pid=" + std::to_string(stamp.process_id);
  line += ' ';
  line += driver_name != nullptr ? driver_name : "?";
  line += ' ';
  line += op_name != nullptr ? op_name : "UNKNOWN";
  line += "(" + std::to_string(opcode) + ") \"";
  // A control block with no name still gets the empty quotes, so the line keeps its shape.
  line += fcb.name != nullptr ? fcb.name : "";
  line += '"';
  if (key != nullptr) line += " key=" + std::to_string(key->number);
  line += ' ' + ErrorText(error);
  line += " ticks=" + std::to_string(ticks);
  if (fcb.details != 0) line += DetailsText(fcb);
  line += "\r\n";
  return line;
}

}  // namespace q9dos
