// The frame that runs around every operation DOS carries out:
//   prologue  host preparation, stale-block rebuild, strings, control block
//             with its trace settings, key, state check
//   row       the operation itself (driver/frame/operation_table.cc)
//   epilogue  trace, string release, outcome, string result, error memory,
//             block destruction, error report, flag result
// Only this frame hands errors to the host.
#include "driver/frame/dispatcher.h"

#include "driver/fcb/control_block.h"
#include "driver/frame/call.h"
#include "driver/frame/code_sets.h"
#include "driver/frame/operation_table.h"
#include "driver/frame/trace_settings.h"
#include "host/driver_entry.h"
#include "host/driver_services.h"
#include "host/opcodes.h"

namespace q9dos {

namespace {

bool InUse(const Drv_FCB* fcb) { return (fcb->status & kStatusInUse) != 0; }

// Builds the control block of a file that has none. Returns false when the
// call ends here with the creation's error.
bool CreateControlBlock(Call& call) {
  call.created = true;
  call.error = CreateFcb(call.file);
  call.fcb = call.file->fcb;
  if (call.error != 0) {
    if (call.fcb != nullptr) call.fcb->call_flags |= kCallDestroy;
    return false;
  }
  ReadTraceSettings(call.fcb);
  return true;
}

// Takes the key named by the KeyDecl under the cursor and moves past it.
void TakeKey(Call& call) {
  const auto* decl = reinterpret_cast<const KeyDecl*>(call.FirstValue());
  call.key = decl != nullptr ? decl->kcb : nullptr;
  if (call.args != nullptr) ++call.args;
}

// The clock reading at the start of a traced call. A call that switches
// tracing on has none and reports 0 ticks.
struct StartTime {
  bool taken = false;
  uint32_t ticks = 0;
};

bool In(const Call& call, CodeSet set) { return (call.sets & set) != 0; }

void Prologue(Call& call, StartTime* start) {
  if (In(call, kRebuildSet) && call.file->fcb != nullptr && !InUse(call.file->fcb)) {
    DestroyFcb(call.file);
  }
  call.fcb = call.file->fcb;
  if (In(call, kFirstStringSet)) {
    Qor$PopTemp(&call.first_string);
    if (In(call, kSecondStringSet)) Qor$PopTemp(&call.second_string);
  }
  if (call.fcb == nullptr && !CreateControlBlock(call)) return;
  if (call.fcb->profiling != 0) *start = StartTime{true, Qor$clock()};
  if (In(call, kKeySet)) TakeKey(call);
  call.error = drv_check_state(call.fcb, call.key, call.opcode, call.first_string.text,
                               call.first_string.length);
  if (call.error != 0) return;
  CarryOutOperation(call);
}

void Epilogue(Call& call, const StartTime& start) {
  Drv_FCB* fcb = call.fcb;
  if (fcb != nullptr && fcb->profiling != 0) {
    drv_TraceOp(fcb, call.key, kDriverName, call.opcode, call.error,
                start.taken ? Qor$clock() - start.ticks : 0);
  }
  if (call.first_string.text != nullptr) Qor$freestr(&call.first_string);
  if (call.second_string.text != nullptr) Qor$freestr(&call.second_string);
  if (fcb != nullptr) {
    drv_update_state(fcb, call.key, call.opcode, call.error, call.created ? 1 : 0);
  }
  if (In(call, kStringResultSet)) {
    if (fcb != nullptr) {
      Qor$PushString(call.result_text, call.result_length);
      if (fcb->call_flags & kCallDestroy) Qor$StackHeap();
    } else {
      Qor$PushString("", 0);
    }
  }
  if (fcb != nullptr) {
    fcb->last_error = call.error == -1 ? 0 : call.error;
    if (fcb->call_flags & kCallClearError) Qor$clearerror();
    if (fcb->call_flags & kCallRemember) fcb->last_op = call.opcode;
    if (fcb->call_flags & kCallDestroy) DestroyFcb(call.file);
  }
  if (call.error != 0) {
    if (call.error != -1) {
      Qor$seterror(call.error);
      Qor$SetErrorFile(call.file);
    }
    if (In(call, kFlagResultSet)) call.return_value = 1;
  }
}

}  // namespace

extern "C" uintptr_t DOS(int32_t opcode, FileDecl* file, uintptr_t* args) {
  if (opcode == OP_QUERY) return 0;
  Qor$ThreadedFileOpen(file);
  Call call(opcode, CodeSetsOf(opcode), file, args);
  StartTime start;
  Prologue(call, &start);
  Epilogue(call, start);
  return call.return_value;
}

}  // namespace q9dos
