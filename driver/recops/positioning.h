// Where sequential reading starts, and the current record's position as a
// number or as the 4-byte position string that a program keeps to come back
// to a record later (little-endian, 1-based, 0 for no record).
#ifndef Q9_DRIVER_RECOPS_POSITIONING_H_
#define Q9_DRIVER_RECOPS_POSITIONING_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

constexpr uint32_t kPositionStringLength = 4;

// The position held by the first four bytes of `text`; a shorter string is
// read as the bytes it has, the missing high bytes 0. Null reads as 0.
uint32_t DecodePosition(const char* text, uint32_t length);

// OP_SET: the next OP_NEXT reads the first record.
void SetToStart(Drv_FCB* fcb);
// OP_SET_POS: the next OP_NEXT reads at `pos` (0 counts as 1).
void SetToPosition(Drv_FCB* fcb, uint32_t pos);
// OP_RESET: SetToPosition with the position of a position string.
void ResetToPositionString(Drv_FCB* fcb, const char* text, uint32_t length);
// OP_REGET: reads the record whose position string is given; a string for
// no record reads nothing.
int RereadAtPositionString(Drv_FCB* fcb, const char* text, uint32_t length);

// OP_POINTER: the 1-based position of the record in the buffer, 0 when the
// buffer holds none.
uint32_t CurrentPosition(const Drv_FCB* fcb);

// OP_POSITION: *text and *length become the position string of
// CurrentPosition, held in the calling thread's scratch block until the next
// call. Returns 0, or 8 (with a null text of length 0) without memory.
int PositionString(const Drv_FCB* fcb, const char** text, uint32_t* length);

}  // namespace q9dos

#endif  // Q9_DRIVER_RECOPS_POSITIONING_H_
