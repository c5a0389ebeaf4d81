// One row per operation code that DOS serves, in ascending order of code.
// A row receives the call with its control block built, its strings popped
// and its key taken, and leaves its outcome in the call's error, return value
// and result text. The rows of the file, record and property operations are
// declared in file_rows.h, record_rows.h and property_rows.h beside this
// file; the few rows that need no subsystem are here.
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
  const uintptr_t distance =
      reinterpret_cast<uintptr_t>(key) - reinterpret_cast<uintptr_t>(call.fcb->keys);
  call.return_value = distance / sizeof(Drv_KCB) + 1;
}

// Opcode: OP_DRIVER_ENTRY. The address of the entry point.
void DriverEntryRow(Call& call) { call.return_value = reinterpret_cast<uintptr_t>(&DOS); }

// Opcodes: OP_NOOP_92, OP_NOOP_93. Nothing is done; the frame around them
// (control block, state check, outcome) still runs.
void NoOperationRow(Call&) {}

struct TableRow {
  int32_t code;
  OperationRow row;
};

constexpr TableRow kRows[] = {
    {OP_ADD, AddRow},
    {OP_APPEND, AddRow},
    {OP_CLOSE, CloseRow},
    {OP_COPY, CopyRow},
    {OP_CREATE, CreateRow},
    {OP_EMPTY, EmptyRow},
    {OP_EOF, EndOfFileRow},
    {OP_GET, GetRow},
    {OP_LOCK, LockRow},
    {OP_LOCK_WAIT, LockWaitRow},
    {OP_NAME, NameRow},
    {OP_NEXT, NextRow},
    {OP_OPEN, OpenRow},
    {OP_POINTER, PointerRow},
    {OP_FLUSH, FlushRow},
    {OP_PUT, PutRow},
    {OP_PREVIOUS, PreviousRow},
    {OP_RECORDS, RecordsRow},
    {OP_REMOVE, RemoveRow},
    {OP_RENAME, RenameRow},
    {OP_SET, SetRow},
    {OP_SET_POS, SetPosRow},
    {OP_SHARE, OpenRow},
    {OP_UNLOCK, UnlockRow},
    {OP_ADD_LEN, AddLenRow},
    {OP_BYTES, BytesRow},
    {OP_GET_LEN, GetLenRow},
    {OP_PUT_POS, PutPosRow},
    {OP_PUT_POS_LEN, PutPosLenRow},
    {OP_APPEND_LEN, AddLenRow},
    {OP_SEND, SendRow},
    {OP_POSITION, PositionRow},
    {OP_RESET, ResetRow},
    {OP_REGET, RegetRow},
    {OP_SET_PROP, SetPropertyRow},
    {OP_GET_PROP, GetPropertyRow},
    {OP_KEY_INDEX, KeyIndexRow},
    {OP_CLEAR_RECORD, ClearRecordRow},
    {OP_SET_KEY_PROP, SetKeyPropertyRow},
    {OP_GET_KEY_PROP, GetKeyPropertyRow},
    {OP_DRIVER_ENTRY, DriverEntryRow},
    {OP_NOOP_92, NoOperationRow},
    {OP_NOOP_93, NoOperationRow},
};

constexpr bool RowsAscendAndFit() {
  int32_t previous = 0;
  for (const TableRow& r : kRows) {
    if (r.code <= previous || r.code > 255) return false;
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
