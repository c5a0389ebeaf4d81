// The host's bookkeeping of declared files: Qor$ThreadedFileOpen,
// Qor$ThreadedFileClose, Qor$activate_drv, Qor$deactivate_drv,
// drv_check_state, drv_update_state and Qor$getLogoutNumber.
//
// Decisions of this runtime:
// - The host's view of a file is `status` bit 0 (kStatusOpen) of its control
//   block: drv_update_state sets it after an OP_OPEN (25) or OP_SHARE (48)
//   that ended with error 0 and clears it after an OP_CLOSE (7) that ended
//   with error 0. The runtime never sets `status` bit 16 (kStatusMarked), so
//   a closed file's control block is rebuilt by the next rebuild-set call.
// - drv_check_state refuses an operation that needs an open file with
//   kErrFileNotOpen (91) while bit 0 is clear, and an OP_OPEN or OP_SHARE of
//   a file that is already open with kErrFileAlreadyOpen (92). Every other
//   call may run. Codes that need an open file:
//     1 ADD, 4 APPEND, 13 EMPTY, 14 EOF, 16 GET, 20 LOCK, 21 LOCK_WAIT,
//     24 NEXT, 27 POINTER, 29 FLUSH, 30 PUT, 31 PREVIOUS, 32 RECORDS,
//     41 SET, 43 SET_POS, 50 UNLOCK, 51 ADD_LEN, 52 BYTES, 53 GET_LEN,
//     54 PUT_POS, 55 PUT_POS_LEN, 59 APPEND_LEN, 61 POSITION, 63 RESET,
//     66 REGET, 82 CLEAR_RECORD.
//   Codes allowed on a closed file: 7 CLOSE (harmless), 9 COPY, 10 CREATE,
//   23 NAME, 25 OPEN, 37 REMOVE, 38 RENAME, 48 SHARE, 60 SEND, 71 SET_PROP,
//   72 GET_PROP, 73 KEY_INDEX, 85 SET_KEY_PROP, 86 GET_KEY_PROP,
//   91 DRIVER_ENTRY, 92, 93, and every code the driver does not serve (it
//   answers those with 80).
// - The host remembers every call: drv_check_state sets `call_flags` bit 2
//   (kCallRemember) on every control block it sees, so the driver stores the
//   opcode in `last_op`. `call_flags` bit 0 is never set: the error state
//   keeps the last reported error until the program clears it.
// - The `text`/`length` argument of drv_check_state is not looked at.
// - A host program may take the state check over (q9dos/host_services.hpp:
//   ServiceHooks::check_state): every check then gives the hooks' answer,
//   -1 included, which makes the driver skip the call without reporting it.
// - Qor$ThreadedFileOpen/Close and Qor$activate_drv/deactivate_drv only
//   tell the hooks in force of the call (ServiceHooks::called), as
//   drv_check_state and drv_update_state do too; they return 0. The runtime
//   makes no per-thread copy of a file: one call at a time per FileDecl is
//   the program's promise.
// - Qor$getLogoutNumber is always 0 (no logout transactions in this host).
// - Every service tolerates a null FileDecl or control block (the hooks are
//   told of the call, and nothing changes).
#ifndef Q9_RUNTIME_SERVICES_BOOKKEEPING_H_
#define Q9_RUNTIME_SERVICES_BOOKKEEPING_H_

#include <cstdint>

#include "host/driver_services.h"

namespace q9dos {

constexpr int32_t kLogoutNumber = 0;

// Whether an operation code needs an open file.
bool OperationNeedsOpenFile(int32_t opcode);

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_BOOKKEEPING_H_
