#include "driver/recops/reading.h"

#include "driver/bufio/buffered_file.h"
#include "driver/fcb/record_extent.h"
#include "driver/recops/open_file.h"
#include "driver/recops/size_cache.h"
#include "host/driver_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"

namespace q9dos {

namespace {

// The error of a read that the BufferedFile refused outright: the host's,
// or "read fault" where the refusal was its own (a buffered read larger
// than its buffer).
int ReadFailure(const BufferedFile* file) {
  return file->error() != kErrNone ? file->error() : kErrReadFault;
}

// Reads the record straight from the window when the window holds all `len`
// bytes at `offset` and they cover every byte that clearing the record
// would set: one copy gives the record exactly what a clear and the read
// would give it. False (nothing done) otherwise.
bool ReadWholeFromWindow(Drv_FCB* fcb, uint32_t offset, uint32_t len,
                         const void* class_desc) {
  if (fcb->record == nullptr || !ReadCoversClear(fcb, class_desc, len)) {
    return false;
  }
  if (!fcb->file->CopyFromWindow(offset, fcb->record, len)) return false;
  fcb->last_bytes = len;
  return true;
}

int ReadBytesAt(Drv_FCB* fcb, uint32_t offset, uint32_t len, ReadDirection direction) {
  if (const int rc = RequireOpenFile(fcb); rc != kErrNone) return rc;
  // A declaration without a record buffer has nowhere to take the bytes.
  if (fcb->record == nullptr && fcb->record_len != 0) {
    fcb->last_bytes = 0;
    return kErrInvalidParameter;
  }
  BufferedFile* file = fcb->file;
  if (const int rc = file->Seek(offset); rc != kErrNone) return rc;
  // Stepping back, the window that a load fills ends at this record, so
  // that it holds the records before it.
  if (len > fcb->record_len) len = fcb->record_len;
  if (direction == ReadDirection::kBackward) {
    file->PlaceWindowEndingAt(offset + len);
  }
  const int32_t count = file->Read(fcb->record, len);
  if (count < 0) {
    fcb->last_bytes = 0;
    return ReadFailure(file);
  }
  fcb->last_bytes = static_cast<uint32_t>(count);
  return kErrNone;
}

}  // namespace

int ReadBytes(Drv_FCB* fcb, uint32_t offset, uint32_t len) {
  return ReadBytesAt(fcb, offset, len, ReadDirection::kForward);
}

int ReadAt(Drv_FCB* fcb, uint32_t pos, uint32_t len, ReadDirection direction) {
  fcb->io_flags &= static_cast<uint8_t>(~kIoRecordValid);
  if (pos == 0) return kErrNone;
  if (const int rc = RequireOpenFile(fcb); rc != kErrNone) return rc;
  const uint32_t record_len = fcb->record_len;
  // A record of no bytes can never be delivered; answering success would
  // let a sequential loop run forever on the same place.
  if (record_len == 0) return kErrEndOfFile;
  if (len == 0 || len > record_len) len = record_len;

  uint32_t size = 0;
  if (const int rc = RefreshSize(fcb, &size); rc != kErrNone) return rc;
  const uint32_t offset = pos - 1;
  if (offset >= size) return kErrEndOfFile;

  fcb->position = offset;
  const void* class_desc = ClassDescriptorOf(fcb);
  if (!ReadWholeFromWindow(fcb, offset, len, class_desc)) {
    Qor$CLEAR(fcb->record, class_desc, 0);
    if (const int rc = ReadBytesAt(fcb, offset, len, direction); rc != kErrNone) {
      return rc;
    }
    // Below the cached size yet nothing there: the file was cut behind our
    // back. Reporting success would hand out a cleared record as data.
    if (fcb->last_bytes == 0) return kErrEndOfFile;
  }
  if ((fcb->attrs & kAttrOem) != 0) Qor$OEMTOANSIdesc(fcb->record, class_desc);
  fcb->io_flags |= kIoRecordValid;
  return kErrNone;
}

int ReadNext(Drv_FCB* fcb) {
  const int rc = ReadAt(fcb, fcb->next_pos, fcb->record_len);
  fcb->next_pos = fcb->position + fcb->last_bytes + 1;
  return rc;
}

int ReadPrevious(Drv_FCB* fcb) {
  const uint32_t record_len = fcb->record_len;
  switch (fcb->last_op) {
    case OP_SET: {
      // A failed refresh leaves the cached size in `size`; stepping back
      // from it is the best this operation can do and is not reported.
      uint32_t size = 0;
      (void)RefreshSize(fcb, &size);
      fcb->next_pos = size - (record_len - 1);
      break;
    }
    case OP_NEXT:
    case OP_PREVIOUS:
      fcb->next_pos = fcb->position - record_len + 1;
      break;
    default:
      break;
  }
  // Start 0 lies exactly one step before the first byte. A read there would
  // deliver nothing yet succeed, so a loop stepping back until an error
  // would never end. Further back the subtraction wraps far beyond any file
  // size and the read answers 33 by itself.
  if (fcb->next_pos == 0) {
    fcb->io_flags &= static_cast<uint8_t>(~kIoRecordValid);
    return kErrEndOfFile;
  }
  return ReadAt(fcb, fcb->next_pos, record_len, ReadDirection::kBackward);
}

int TestEndOfFile(Drv_FCB* fcb, uintptr_t* answer) {
  *answer = 1;
  if (const int rc = RequireOpenFile(fcb); rc != kErrNone) return rc;
  BufferedFile* file = fcb->file;
  if (file->Seek(fcb->next_pos - 1) != kErrNone) return kErrNone;
  uint8_t byte = 0;
  if (file->Read(&byte, 1) > 0) *answer = 0;
  return kErrNone;
}

int ClearRecord(Drv_FCB* fcb, int32_t fill) {
  Qor$CLEAR(fcb->record, ClassDescriptorOf(fcb), fill);
  return kErrNone;
}

}  // namespace q9dos
