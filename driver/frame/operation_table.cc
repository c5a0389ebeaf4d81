// One row per operation code that DOS serves, in ascending order of code.
// A row receives the call with its control block built, its strings popped
// and its key taken, and leaves its outcome in the call's error, return value
// and result text. Rows of other subsystems are added here as small adapters
// that call the routines declared in fileops/, recops/ and props/ headers.
//
// OP_QUERY (74) has no row: the frame answers it before doing anything else.
#include "driver/frame/operation_table.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "driver/frame/file_rows.h"
#include "driver/frame/property_rows.h"
#include "driver/frame/record_rows.h"
#include "driver/props/current_key.h"
#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"

namespace q9dos {

namespace {

// Opcode: OP_KEY_INDEX. The 1-based place of the current key in the file's
// key array, or 0 when no key is current.
void KeyIndexRow(Call& call) {
  Drv_KCB* key = nullptr;
  call.error = GetCurrentKey(call.fcb, &key);
  if (key == nullptr) return;
  // Computed on addresses, so a key outside the array cannot make the
  // subtraction undefined; for a key in the array it is its index.
  const uintptr_t distance = reinterpret_cast<uintptr_t>(key) -
                             reinterpret_cast<uintptr_t>(call.fcb->keys);
  call.return_value = distance / sizeof(Drv_KCB) + 1;
}

// Opcode: OP_DRIVER_ENTRY. The address of the entry point.
void DriverEntryRow(Call& call) {
  call.return_value = reinterpret_cast<uintptr_t>(&DOS);
}

// Opcodes: OP_NOOP_92, OP_NOOP_93. Nothing is done; the frame around them
// (control block, state check, outcome) still runs.
void NoOperationRow(Call&) {}

// Rows of the file operations (driver/file_rows.h). Table entries name
// functions of this file, so that the compiler can check the table.
void Close(Call& call) { CloseRow(call); }
void Copy(Call& call) { CopyRow(call); }
void Create(Call& call) { CreateRow(call); }
void Empty(Call& call) { EmptyRow(call); }
void Name(Call& call) { NameRow(call); }
void OpenOrShare(Call& call) { OpenRow(call); }
void Flush(Call& call) { FlushRow(call); }
void Remove(Call& call) { RemoveRow(call); }
void Rename(Call& call) { RenameRow(call); }
void Send(Call& call) { SendRow(call); }

// Rows of the record operations (driver/record_rows.h). Table entries name
// functions of this file, so that the compiler can check the table.
void Add(Call& call) { AddRow(call); }
void EndOfFile(Call& call) { EndOfFileRow(call); }
void Get(Call& call) { GetRow(call); }
void Lock(Call& call) { LockRow(call); }
void LockWait(Call& call) { LockWaitRow(call); }
void Next(Call& call) { NextRow(call); }
void Pointer(Call& call) { PointerRow(call); }
void Put(Call& call) { PutRow(call); }
void Previous(Call& call) { PreviousRow(call); }
void Records(Call& call) { RecordsRow(call); }
void Set(Call& call) { SetRow(call); }
void SetPos(Call& call) { SetPosRow(call); }
void Unlock(Call& call) { UnlockRow(call); }
void AddLen(Call& call) { AddLenRow(call); }
void Bytes(Call& call) { BytesRow(call); }
void GetLen(Call& call) { GetLenRow(call); }
void PutPos(Call& call) { PutPosRow(call); }
void PutPosLen(Call& call) { PutPosLenRow(call); }
void Position(Call& call) { PositionRow(call); }
void Reset(Call& call) { ResetRow(call); }
void Reget(Call& call) { RegetRow(call); }
void ClearRecord(Call& call) { ClearRecordRow(call); }

// Rows of the property operations (driver/property_rows.h).
void SetProp(Call& call) { SetPropertyRow(call); }
void GetProp(Call& call) { GetPropertyRow(call); }
void SetKeyProp(Call& call) { SetKeyPropertyRow(call); }
void GetKeyProp(Call& call) { GetKeyPropertyRow(call); }

struct TableRow {
  int32_t code;
  OperationRow row;
};

constexpr TableRow kRows[] = {
    {OP_ADD, Add},
    {OP_APPEND, Add},
    {OP_CLOSE, Close},
    {OP_COPY, Copy},
    {OP_CREATE, Create},
    {OP_EMPTY, Empty},
    {OP_EOF, EndOfFile},
    {OP_GET, Get},
    {OP_LOCK, Lock},
    {OP_LOCK_WAIT, LockWait},
    {OP_NAME, Name},
    {OP_NEXT, Next},
    {OP_OPEN, OpenOrShare},
    {OP_POINTER, Pointer},
    {OP_FLUSH, Flush},
    {OP_PUT, Put},
    {OP_PREVIOUS, Previous},
    {OP_RECORDS, Records},
    {OP_REMOVE, Remove},
    {OP_RENAME, Rename},
    {OP_SET, Set},
    {OP_SET_POS, SetPos},
    {OP_SHARE, OpenOrShare},
    {OP_UNLOCK, Unlock},
    {OP_ADD_LEN, AddLen},
    {OP_BYTES, Bytes},
    {OP_GET_LEN, GetLen},
    {OP_PUT_POS, PutPos},
    {OP_PUT_POS_LEN, PutPosLen},
    {OP_APPEND_LEN, AddLen},
    {OP_SEND, Send},
    {OP_POSITION, Position},
    {OP_RESET, Reset},
    {OP_REGET, Reget},
    {OP_SET_PROP, SetProp},
    {OP_GET_PROP, GetProp},
    {OP_KEY_INDEX, KeyIndexRow},
    {OP_CLEAR_RECORD, ClearRecord},
    {OP_SET_KEY_PROP, SetKeyProp},
    {OP_GET_KEY_PROP, GetKeyProp},
    {OP_DRIVER_ENTRY, DriverEntryRow},
    {OP_NOOP_92, NoOperationRow},
    {OP_NOOP_93, NoOperationRow},
};

constexpr bool RowsAscendAndFit() {
  int32_t previous = 0;
  for (const TableRow& r : kRows) {
    if (r.code <= previous || r.code > 255 || r.row == nullptr) return false;
    previous = r.code;
  }
  return true;
}
static_assert(RowsAscendAndFit(),
              "rows ascend by code, one row per code, codes below 256");

constexpr std::array<OperationRow, 256> BuildRowIndex() {
  std::array<OperationRow, 256> index{};
  for (const TableRow& r : kRows) index[static_cast<size_t>(r.code)] = r.row;
  return index;
}

constexpr std::array<OperationRow, 256> kRowIndex = BuildRowIndex();
static_assert(kRowIndex[OP_QUERY] == nullptr,
              "OP_QUERY is answered before the frame, never by a row");

}  // namespace

OperationRow FindOperationRow(int32_t opcode) {
  if (opcode < 0 || opcode >= static_cast<int32_t>(kRowIndex.size())) {
    return nullptr;
  }
  return kRowIndex[static_cast<size_t>(opcode)];
}

void CarryOutOperation(Call& call) {
  OperationRow row = FindOperationRow(call.opcode);
  if (row == nullptr) {
    call.error = kErrNotServed;
    return;
  }
  row(call);
}

}  // namespace q9dos
