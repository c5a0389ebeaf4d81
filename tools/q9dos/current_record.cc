#include "tools/q9dos/current_record.h"

#include "host/opcodes.h"
#include "tools/q9dos/script_line.h"

namespace q9dos {

namespace {

bool ReadsRecord(int32_t opcode) {
  return opcode == OP_GET || opcode == OP_GET_LEN || opcode == OP_NEXT ||
         opcode == OP_PREVIOUS || opcode == OP_REGET;
}

// Operations after which the file holds no record of the program's: it is
// opened afresh, closed, emptied or replaced.
bool LeavesNoRecord(int32_t opcode) {
  switch (opcode) {
    case OP_OPEN:
    case OP_SHARE:
    case OP_CLOSE:
    case OP_CREATE:
    case OP_EMPTY:
    case OP_REMOVE:
    case OP_RENAME:
    case OP_COPY:
      return true;
    default:
      return false;
  }
}

// A write of length 0 cuts the file at its position instead of writing.
bool Cuts(int32_t opcode, const std::vector<uintptr_t>& values) {
  if (opcode == OP_ADD_LEN || opcode == OP_APPEND_LEN)
    return !values.empty() && values[0] == 0;
  if (opcode == OP_PUT_POS_LEN) return values.size() > 1 && values[1] == 0;
  return false;
}

}  // namespace

void CurrentRecord::After(int32_t opcode, const std::vector<uintptr_t>& values,
                          const CallResult& result, const Drv_FCB* fcb) {
  if (LeavesNoRecord(opcode) || Cuts(opcode, values)) {
    valid_ = false;
  } else if (ReadsRecord(opcode) || WritesRecord(opcode)) {
    // A read at position 0 succeeds without a record; the driver's flag
    // tells.
    valid_ = result.error == 0 && fcb != nullptr && (fcb->io_flags & kIoRecordValid) != 0;
  }
}

}  // namespace q9dos
