#include "driver/recops/size_cache.h"

#include "driver/bufio/buffered_file.h"
#include "driver/recops/open_file.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

bool SizeMayChangeBehindUs(const Drv_FCB* fcb) {
  return (fcb->io_flags & kIoShared) != 0 && (fcb->io_flags & kIoQuickScan) == 0;
}

}  // namespace

int RefreshSizeFromHost(Drv_FCB* fcb, uint32_t* size) {
  *size = fcb->file_size;
  if (const int rc = RequireOpenFile(fcb); rc != kErrNone) return rc;
  if (SizeMayChangeBehindUs(fcb)) {
    uint32_t length = 0;
    // A length the host cannot tell must not pass for an empty file: the
    // next append would then write over the start of the file.
    if (fcb->file->QueryLength(&length) != 0) return kErrAccessDenied;
    // Positions are handed to the program as signed 32-bit numbers in
    // places; a file this long cannot be addressed safely.
    if (static_cast<int32_t>(length) < 0) return kErrAccessDenied;
    fcb->file_size = length;
  }
  *size = fcb->file_size;
  return kErrNone;
}

int CountBytes(Drv_FCB* fcb, uintptr_t* value) {
  if ((fcb->status & kStatusLastBytes) != 0) {
    *value = fcb->last_bytes;
    return kErrNone;
  }
  uint32_t size = 0;
  const int rc = RefreshSize(fcb, &size);
  *value = size;
  return rc;
}

int CountRecords(Drv_FCB* fcb, uintptr_t* value) {
  *value = 0;
  uint32_t size = 0;
  if (const int rc = RefreshSize(fcb, &size); rc != kErrNone) return rc;
  const uint32_t record_len = fcb->record_len;
  if (record_len != 0) *value = size / record_len;
  return kErrNone;
}

}  // namespace q9dos
