// Reading records into the host's record buffer, sequentially and at
// positions, and the end-of-file test.
//
// A record is the run of bytes at a 1-based position, record_len bytes long
// or shorter where the file ends first. Position 0 means no record. Every
// read leaves the record buffer as if the host had cleared it before the
// read filled it: a read that the window serves whole and that covers every
// byte clearing sets is one copy, any other read clears the record through
// the host first. A read converts the record from the OEM to the ANSI character set
// afterwards when the declaration asks for it (attrs bit 4).
//
// Every reading routine returns 0 or an error: 33 at or beyond the end of
// the file and for a read that delivers nothing; the host's error for a
// failed seek or read; kErrInvalidParameter for a declaration without a
// record buffer; kErrFileNotOpen without an open file.
#ifndef Q9_DRIVER_RECOPS_READING_H_
#define Q9_DRIVER_RECOPS_READING_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

// Which way a walk of records goes: a window loaded for a backward step
// ends at the record, so that it holds the records before it.
enum class ReadDirection { kForward, kBackward };

// Reads at most `len` bytes (0 or more than record_len: record_len) at the
// 1-based position `pos`. Position 0 reads nothing and returns 0. On success
// `position` is pos - 1, `last_bytes` the count delivered and io_flags bit 0
// set; io_flags bit 0 is clear after every other outcome.
int ReadAt(Drv_FCB* fcb, uint32_t pos, uint32_t len,
           ReadDirection direction = ReadDirection::kForward);

// Reads at most `len` bytes (cut to record_len) at the 0-based `offset` into
// the record buffer; last_bytes becomes the count delivered (0 when the read
// fails). Returns the seek's or read's error, or 0.
int ReadBytes(Drv_FCB* fcb, uint32_t offset, uint32_t len);

// OP_NEXT: reads at next_pos and moves next_pos behind the bytes read; after
// a failed read next_pos follows the record read before.
int ReadNext(Drv_FCB* fcb);

// OP_PREVIOUS: steps back one record_len from the record last read (after
// OP_NEXT or OP_PREVIOUS), or starts at the last record_len bytes of the
// file (after OP_SET), or reads at next_pos (after anything else); next_pos
// keeps the start of the record read. A start at or before the first byte
// fails with 33.
int ReadPrevious(Drv_FCB* fcb);

// OP_EOF: *answer is 1 when no byte can be read at next_pos, else 0. Looks
// at the file itself, not the cached size, and changes no position.
int TestEndOfFile(Drv_FCB* fcb, uintptr_t* answer);

// OP_CLEAR_RECORD: the host clears the record with `fill` (0, above 0 for
// highest values, below 0 for lowest). Nothing else changes.
int ClearRecord(Drv_FCB* fcb, int32_t fill);

}  // namespace q9dos

#endif  // Q9_DRIVER_RECOPS_READING_H_
