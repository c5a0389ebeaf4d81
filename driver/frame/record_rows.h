// The rows of the record operations (reading, positioning, writing, sizes,
// locking): each takes its arguments from the call and hands them to the
// routine in recops/. A row for a file that is not open fails with
// kErrFileNotOpen before its routine runs.
#ifndef Q9_DRIVER_FRAME_RECORD_ROWS_H_
#define Q9_DRIVER_FRAME_RECORD_ROWS_H_

#include "driver/frame/call.h"

namespace q9dos {

void AddRow(Call& call);          // OP_ADD, OP_APPEND
void EndOfFileRow(Call& call);    // OP_EOF
void GetRow(Call& call);          // OP_GET
void LockRow(Call& call);         // OP_LOCK
void LockWaitRow(Call& call);     // OP_LOCK_WAIT
void NextRow(Call& call);         // OP_NEXT
void PointerRow(Call& call);      // OP_POINTER
void PutRow(Call& call);          // OP_PUT
void PreviousRow(Call& call);     // OP_PREVIOUS
void RecordsRow(Call& call);      // OP_RECORDS
void SetRow(Call& call);          // OP_SET
void SetPosRow(Call& call);       // OP_SET_POS
void UnlockRow(Call& call);       // OP_UNLOCK
void AddLenRow(Call& call);       // OP_ADD_LEN, OP_APPEND_LEN
void BytesRow(Call& call);        // OP_BYTES
void GetLenRow(Call& call);       // OP_GET_LEN
void PutPosRow(Call& call);       // OP_PUT_POS
void PutPosLenRow(Call& call);    // OP_PUT_POS_LEN
void PositionRow(Call& call);     // OP_POSITION
void ResetRow(Call& call);        // OP_RESET
void RegetRow(Call& call);        // OP_REGET
void ClearRecordRow(Call& call);  // OP_CLEAR_RECORD

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_RECORD_ROWS_H_
