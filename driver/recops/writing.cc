#include "driver/recops/writing.h"

#include <cstring>

#include "driver/bufio/buffered_file.h"
#include "driver/recops/locking.h"
#include "driver/recops/open_file.h"
#include "driver/recops/size_cache.h"
#include "host/driver_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

bool Converts(const Drv_FCB* fcb) { return (fcb->attrs & kAttrOem) != 0; }

// The bytes to write: the host's record, or its OEM copy in oem_buffer.
const void* WriteSource(Drv_FCB* fcb) {
  if (!Converts(fcb)) return fcb->record;
  uint8_t* copy = fcb->oem_buffer;
  std::memcpy(copy, fcb->record, fcb->record_len);
  Qor$ANSITOOEMdesc(copy, ClassDescriptorOf(fcb));
  return copy;
}

// Raises the cached size to cover bytes written up to `end`, so appends
// never land on them and reads see them.
void CoverWrittenBytes(Drv_FCB* fcb, uint64_t end) {
  if (end > UINT32_MAX) end = UINT32_MAX;
  if (end > fcb->file_size) fcb->file_size = static_cast<uint32_t>(end);
}

// Steps 3 to 7 of a write, with the lock level (if any) already held.
int WriteLocked(Drv_FCB* fcb, uint32_t pos, uint32_t len) {
  const bool append = pos == 0;
  uint32_t offset = pos - 1;
  if (append && RefreshSize(fcb, &offset) != kErrNone) return kErrAccessDenied;

  BufferedFile* file = fcb->file;
  // The common case, a record that the window takes whole with no host
  // call: the same steps as below, without the checks they cannot fail.
  if (len != 0 && fcb->record_len != 0) {
    const uint32_t count = len < fcb->record_len ? len : fcb->record_len;
    if (file->SeekForWriteInWindow(offset, count)) {
      fcb->position = offset;
      file->WriteAtCursor(WriteSource(fcb), count);
      fcb->last_bytes = count;
      CoverWrittenBytes(fcb, static_cast<uint64_t>(offset) + count);
      fcb->io_flags |= kIoRecordValid;
      return kErrNone;
    }
  }
  const int seek = file->Seek(offset);
  // `position` now names the target; the record buffer holds the record
  // there only once it has been written, so until then OP_POINTER must not
  // report a record at it.
  fcb->position = offset;
  fcb->io_flags &= static_cast<uint8_t>(~kIoRecordValid);
  if (seek != kErrNone) return seek;

  if (len == 0) {
    if (file->Truncate(offset) != kErrNone) return kErrAccessDenied;
    fcb->file_size = offset;
    return kErrNone;
  }

  fcb->last_bytes = 0;
  // The source holds record_len bytes; nothing beyond it may be read.
  if (len > fcb->record_len) len = fcb->record_len;
  // A record of no bytes: nothing to write, and a host write of 0 bytes
  // must not be mistaken for a cut.
  if (len == 0) return kErrNone;
  const int32_t written = WriteBytes(fcb, WriteSource(fcb), len);
  if (written < 0 || static_cast<uint32_t>(written) != len) {
    // A torn record at the end would shift every record appended after it.
    // The cut is best effort: its failure leaves the same error.
    if (append) (void)file->Truncate(offset);
    return kErrAccessDenied;
  }
  CoverWrittenBytes(fcb, static_cast<uint64_t>(offset) + len);
  fcb->io_flags |= kIoRecordValid;
  return kErrNone;
}

}  // namespace

int32_t WriteBytes(Drv_FCB* fcb, const void* source, uint32_t len) {
  const int32_t written = fcb->file->Write(source, len);
  if (written >= 0 && static_cast<uint32_t>(written) == len) {
    fcb->last_bytes += len;
  }
  return written;
}

int WriteAt(Drv_FCB* fcb, uint32_t pos, uint32_t len) {
  if (const int rc = RequireOpenFile(fcb); rc != kErrNone) return rc;
  if ((fcb->io_flags & kIoReadOnly) != 0) return kErrAccessDenied;
  // A declaration without a record buffer has no bytes to give; a cut
  // (length 0) needs none.
  if (len != 0 && fcb->record_len != 0 && fcb->record == nullptr) {
    return kErrInvalidParameter;
  }
  if (len != 0 && Converts(fcb) && fcb->oem_buffer == nullptr) {
    return kErrNotEnoughMemory;
  }
  const bool shared = (fcb->io_flags & kIoShared) != 0;
  if (shared && LockNested(fcb) != kErrNone) return kErrAccessDenied;
  const int rc = WriteLocked(fcb, pos, len);
  if (shared) (void)UnlockNested(fcb);
  return rc;
}

}  // namespace q9dos
