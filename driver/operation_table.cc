// One row per operation code that DOS serves, in ascending order of code.
// A row receives the call with its control block built, its strings popped
// and its key taken, and leaves its outcome in the call's error, return value
// and result text. Rows of other subsystems are added here as small adapters
// that call the routines declared in fileops/, recops/ and props/ headers.
//
// OP_QUERY (74) has no row: the frame answers it before doing anything else.
#include "driver/operation_table.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "props/current_key.h"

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

struct TableRow {
  int32_t code;
  OperationRow row;
};

constexpr TableRow kRows[] = {
    {OP_KEY_INDEX, KeyIndexRow},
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
