// The operation-table rows of the file operations: what each takes from the
// call and what it leaves in it. Registered in driver/frame/operation_table.cc.
#ifndef Q9_DRIVER_FRAME_FILE_ROWS_H_
#define Q9_DRIVER_FRAME_FILE_ROWS_H_

#include "driver/frame/call.h"

namespace q9dos {

void OpenRow(Call& call);    // OP_OPEN, OP_SHARE
void CloseRow(Call& call);   // OP_CLOSE
void FlushRow(Call& call);   // OP_FLUSH
void NameRow(Call& call);    // OP_NAME
void SendRow(Call& call);    // OP_SEND
void CreateRow(Call& call);  // OP_CREATE
void RemoveRow(Call& call);  // OP_REMOVE
void EmptyRow(Call& call);   // OP_EMPTY
void CopyRow(Call& call);    // OP_COPY
void RenameRow(Call& call);  // OP_RENAME

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_FILE_ROWS_H_
