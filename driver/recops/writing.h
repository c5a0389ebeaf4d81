// Writing the host's record buffer into the file: appends, writes at a
// position, and cuts (a write of length 0).
//
// Every write goes through WriteAt, which refuses a read-only file, holds a
// lock level around itself in shared mode (failing at once with 5 when
// another process holds the lock), converts the record to the OEM character
// set in oem_buffer when the declaration asks for it (the host's buffer is
// never changed), and keeps file_size at or beyond the end of every byte
// written. No write allocates memory or moves next_pos.
#ifndef Q9_DRIVER_RECOPS_WRITING_H_
#define Q9_DRIVER_RECOPS_WRITING_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

// Writes the first `len` bytes of the record (cut to record_len) at the
// 1-based `pos`, or at the end of the file when `pos` is 0. `len` 0 cuts the
// file there instead. Returns 0; 5 for a read-only file, a lock held by
// another process, a size that cannot be refreshed, a short or failed write
// or a failed cut; 8 for a converted write without oem_buffer; the seek's
// error; kErrInvalidParameter for a write (not a cut) of a declaration
// without a record buffer; kErrFileNotOpen without an open file.
//
// Once the target offset is known `position` is set to it; io_flags bit 0
// (a record at `position`) is then set only by a successful write of at
// least one byte, and last_bytes is the count written (0 after a failed
// write; a cut leaves it). An append that fails or is short cuts off again
// whatever it wrote, so the file ends where it ended before.
int WriteAt(Drv_FCB* fcb, uint32_t pos, uint32_t len);

// Hands `len` bytes of `source` to the file at its current position and
// adds them to last_bytes when all were taken. Returns the count taken, or
// -1 when the write failed.
int32_t WriteBytes(Drv_FCB* fcb, const void* source, uint32_t len);

}  // namespace q9dos

#endif  // Q9_DRIVER_RECOPS_WRITING_H_
