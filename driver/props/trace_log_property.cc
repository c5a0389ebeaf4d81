/*
 * Lets a program append lines to a file's trace log and rename or drop that log, through the
 * profiling, trace_name and trace_handle fields. Appending writes through the handle the host
 * holds open, or opens the named log for one line; renaming closes a held handle so the next
 * append opens the new name.
 */
#include "driver/props/trace_log_property.h"

#include <cstring>

#include "host/driver_services.h"
#include "host/file_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {
constexpr uint32_t kTraceLogOpenMode = 2;  // read and write
constexpr char kLineEnd[] = "\r\n";
}  // namespace

void AppendToTraceLog(Drv_FCB* fcb, const char* text, uint32_t length) {
  if (fcb->profiling == 0) return;
  uint32_t handle = fcb->trace_handle;
  // Only a handle this call opened is closed at the end; a held one stays open.
  const bool opened_here = handle == 0;
  if (opened_here) {
    if (fcb->trace_name == nullptr) return;
    const int error = __OsOpenFile(fcb->trace_name, &handle, kTraceLogOpenMode);
    // Creating cuts a file to length 0: only a missing log is created.
    if (error == kErrFileNotFound) {
      if (__OsCreateFile(fcb->trace_name, &handle, /*attributes=*/0) != 0) {
        handle = 0;
      }
    } else if (error != 0) {
      handle = 0;
    }
  }
  if (handle == 0) return;
  uint32_t written = 0;
  // Seeking to the end first makes each line an append, whatever position a held handle was left
  // at.
  __OsSeekFile(handle, /*offset=*/0, kSeekFromEnd);
  __OsWriteFile(handle, length, text, &written);
  __OsWriteFile(handle, sizeof(kLineEnd) - 1, kLineEnd, &written);
  if (opened_here) __OsCloseFile(handle);
}

int SetTraceLog(Drv_FCB* fcb, const char* name, uint32_t length) {
  if (name == nullptr || name[0] == '\0') {
    fcb->profiling = 0;
    Qor$Free(fcb->trace_name);
    fcb->trace_name = nullptr;
    return 0;
  }
  char* stored = static_cast<char*>(Qor$Realloc(fcb->trace_name, size_t{length} + 1));
  if (stored == nullptr) return kErrNotEnoughMemory;
  std::memcpy(stored, name, length);
  stored[length] = '\0';
  fcb->trace_name = stored;
  fcb->profiling = 1;
  if (fcb->trace_handle != 0) {
    __OsCloseFile(fcb->trace_handle);
    fcb->trace_handle = 0;
  }
  return 0;
}

}  // namespace q9dos
