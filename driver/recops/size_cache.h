// The cached length of an open file (Drv_FCB::file_size) and the two
// operations that report sizes, OP_BYTES and OP_RECORDS.
//
// The length is asked of the host again only in shared mode with buffering
// off, where other processes may append at any time; in every other mode
// the cached value is the truth (with buffering on, the host's length would
// miss the bytes still waiting in the window).
#ifndef Q9_DRIVER_RECOPS_SIZE_CACHE_H_
#define Q9_DRIVER_RECOPS_SIZE_CACHE_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

// The out-of-line part of RefreshSize: no open file, or a length other
// processes may change.
int RefreshSizeFromHost(Drv_FCB* fcb, uint32_t* size);

// Writes the file size into *size in every case, refreshing file_size from
// the host first in shared mode without buffering. Returns 0; 5 when the
// host's length is 2^31 bytes or more (file_size and *size then keep the
// cached value); kErrFileNotOpen without an open file. Runs on every record,
// so the cached case is inline.
inline int RefreshSize(Drv_FCB* fcb, uint32_t* size) {
  const bool asks_host =
      (fcb->io_flags & kIoShared) != 0 && (fcb->io_flags & kIoQuickScan) == 0;
  if (fcb->file == nullptr || asks_host) return RefreshSizeFromHost(fcb, size);
  *size = fcb->file_size;
  return 0;
}

// OP_BYTES: *value is last_bytes when the host set status bit 1, otherwise
// the file size; on a failed refresh the cached size, with its error.
int CountBytes(Drv_FCB* fcb, uintptr_t* value);

// OP_RECORDS: *value is the number of whole records (a short last record
// does not count); 0 for a record length of 0, and 0 when the refresh fails.
int CountRecords(Drv_FCB* fcb, uintptr_t* value);

}  // namespace q9dos

#endif  // Q9_DRIVER_RECOPS_SIZE_CACHE_H_
