// The driver's control block of one declared file: made from the host's
// FileDecl on the first call for it, freed when the dispatcher drops it.
#ifndef Q9_DRIVER_FCB_CONTROL_BLOCK_H_
#define Q9_DRIVER_FCB_CONTROL_BLOCK_H_

#include "host/records.h"

namespace q9dos {

// Largest record length the driver stores.
constexpr uint32_t kMaxRecordLength = 65535;

// Builds the control block of `file` and stores it at file->fcb. Returns 0;
// 8 when the block cannot be allocated (nothing is stored); 47 for a record
// longer than kMaxRecordLength or a declaration with keys or memos (the block
// is destroyed again); 75, 79, or 8 for a table that cannot be allocated,
// from the field table (the block stays, for the dispatcher to destroy after
// the call). Whatever the outcome, the host's
// Qor$activate_drv is the last service called.
int CreateFcb(FileDecl* file);

// Frees the control block of `file` with everything it owns (a BufferedFile
// and buffers still attached included: the handle is closed, unwritten
// window bytes are not written) and sets file->fcb to null; then tells the
// host with Qor$deactivate_drv, also when there was no block. Returns 0.
int DestroyFcb(FileDecl* file);

}  // namespace q9dos

#endif  // Q9_DRIVER_FCB_CONTROL_BLOCK_H_
