/*
 * Adapts each record operation to its routine in recops/. A row first checks through
 * RequireOpenFile that the call's control block is open, and only then narrows the pointer-wide
 * argument slots to 32 bits and hands them on. Rows whose routine returns a status store it in
 * call.error, while count and test routines write call.return_value directly. The positioning rows
 * clear the file's current key before they move.
 */
#include "driver/frame/record_rows.h"

#include "driver/recops/locking.h"
#include "driver/recops/open_file.h"
#include "driver/recops/positioning.h"
#include "driver/recops/reading.h"
#include "driver/recops/size_cache.h"
#include "driver/recops/writing.h"

namespace q9dos {

namespace {

// Every record operation works on the open file; the host's state check
// should keep others away, and this keeps the driver safe if it does not.
bool FileIsOpen(Call& call) {
  // The check's code stays in call.error, so a row that stops here reports it, and a row that goes
  // on starts from 0.
  call.error = RequireOpenFile(call.fcb);
  return call.error == 0;
}

// Slots are pointer-wide and only their low 32 bits are kept; S32 reads those bits as signed, so a
// slot of 0xFFFFFFFF gives -1.
uint32_t U32(uintptr_t slot) { return static_cast<uint32_t>(slot); }
int32_t S32(uintptr_t slot) { return static_cast<int32_t>(slot); }

}  // namespace

void AddRow(Call& call) {
  // Passes position 0 with the file's own record length; AddLenRow passes the same 0 but takes the
  // length from the first value.
  if (FileIsOpen(call)) call.error = WriteAt(call.fcb, 0, call.fcb->record_len);
}

void EndOfFileRow(Call& call) {
  if (FileIsOpen(call)) call.error = TestEndOfFile(call.fcb, &call.return_value);
}

void GetRow(Call& call) {
  if (FileIsOpen(call)) {
    call.error = ReadAt(call.fcb, U32(call.FirstValue()), call.fcb->record_len);
  }
}

void LockRow(Call& call) {
  if (FileIsOpen(call)) call.error = LockWaiting(call.fcb);
}

void LockWaitRow(Call& call) {
  if (FileIsOpen(call)) {
    call.error = LockWaitingAtMost(call.fcb, S32(call.FirstValue()));
  }
}

void NextRow(Call& call) {
  if (FileIsOpen(call)) call.error = ReadNext(call.fcb);
}

void PointerRow(Call& call) {
  if (FileIsOpen(call)) call.return_value = CurrentPosition(call.fcb);
}

void PutRow(Call& call) {
  if (FileIsOpen(call)) {
    Drv_FCB* fcb = call.fcb;
    // Writes one past the current position, so a file at position 4 writes at 5 and one at 0
    // writes at 1.
    call.error = WriteAt(fcb, fcb->position + 1, fcb->record_len);
  }
}

void PreviousRow(Call& call) {
  if (FileIsOpen(call)) call.error = ReadPrevious(call.fcb);
}

void RecordsRow(Call& call) {
  if (FileIsOpen(call)) call.error = CountRecords(call.fcb, &call.return_value);
}

void SetRow(Call& call) {
  if (!FileIsOpen(call)) return;
  // With no current key, GetCurrentKey reports null afterwards, so OP_KEY_INDEX answers 0.
  // SetToStart returns nothing, so call.error keeps the 0 of the open check.
  call.fcb->current_key = nullptr;
  SetToStart(call.fcb);
}

void SetPosRow(Call& call) {
  if (!FileIsOpen(call)) return;
  call.fcb->current_key = nullptr;
  SetToPosition(call.fcb, U32(call.FirstValue()));
}

void UnlockRow(Call& call) {
  if (FileIsOpen(call)) call.error = UnlockNested(call.fcb);
}

void AddLenRow(Call& call) {
  if (FileIsOpen(call)) {
    call.error = WriteAt(call.fcb, 0, U32(call.FirstValue()));
  }
}

void BytesRow(Call& call) {
  if (FileIsOpen(call)) call.error = CountBytes(call.fcb, &call.return_value);
}

void GetLenRow(Call& call) {
  if (FileIsOpen(call)) {
    call.error = ReadAt(call.fcb, U32(call.FirstValue()), U32(call.SecondValue()));
  }
}

void PutPosRow(Call& call) {
  if (FileIsOpen(call)) {
    call.error = WriteAt(call.fcb, U32(call.FirstValue()), call.fcb->record_len);
  }
}

void PutPosLenRow(Call& call) {
  if (FileIsOpen(call)) {
    call.error = WriteAt(call.fcb, U32(call.FirstValue()), U32(call.SecondValue()));
  }
}

void PositionRow(Call& call) {
  if (FileIsOpen(call)) {
    call.error = PositionString(call.fcb, &call.result_text, &call.result_length);
  }
}

void ResetRow(Call& call) {
  if (!FileIsOpen(call)) return;
  call.fcb->current_key = nullptr;
  ResetToPositionString(call.fcb, call.first_string.text, call.first_string.length);
}

void RegetRow(Call& call) {
  if (FileIsOpen(call)) {
    call.error = RereadAtPositionString(call.fcb, call.first_string.text,
                                        call.first_string.length);
  }
}

void ClearRecordRow(Call& call) {
  if (FileIsOpen(call)) {
    call.error = ClearRecord(call.fcb, S32(call.FirstValue()));
  }
}

}  // namespace q9dos
