/*
 * Maps an operation code to the spelling of its OP_ constant by searching one table. The Q9_OPCODE
 * macro fills that table from the constants themselves, so a name and its code cannot drift apart.
 */
#include "host/opcodes.h"

#include <iterator>

namespace q9dos {

namespace {

struct OpcodeEntry {
  int32_t code;
  const char* name;
};

// The # operator turns the argument into a string, so Q9_OPCODE(OP_GET) becomes { OP_GET, "OP_GET"
// }.
#define Q9_OPCODE(name) \
  { name, #name }
constexpr OpcodeEntry kOpcodeNames[] = {
    Q9_OPCODE(OP_ADD),          Q9_OPCODE(OP_APPEND),       Q9_OPCODE(OP_CLOSE),
    Q9_OPCODE(OP_COPY),         Q9_OPCODE(OP_CREATE),       Q9_OPCODE(OP_EMPTY),
    Q9_OPCODE(OP_EOF),          Q9_OPCODE(OP_GET),          Q9_OPCODE(OP_LOCK),
    Q9_OPCODE(OP_LOCK_WAIT),    Q9_OPCODE(OP_NAME),         Q9_OPCODE(OP_NEXT),
    Q9_OPCODE(OP_OPEN),         Q9_OPCODE(OP_POINTER),      Q9_OPCODE(OP_FLUSH),
    Q9_OPCODE(OP_PUT),          Q9_OPCODE(OP_PREVIOUS),     Q9_OPCODE(OP_RECORDS),
    Q9_OPCODE(OP_REMOVE),       Q9_OPCODE(OP_RENAME),       Q9_OPCODE(OP_SET),
    Q9_OPCODE(OP_SET_POS),      Q9_OPCODE(OP_SHARE),        Q9_OPCODE(OP_UNLOCK),
    Q9_OPCODE(OP_ADD_LEN),      Q9_OPCODE(OP_BYTES),        Q9_OPCODE(OP_GET_LEN),
    Q9_OPCODE(OP_PUT_POS),      Q9_OPCODE(OP_PUT_POS_LEN),  Q9_OPCODE(OP_APPEND_LEN),
    Q9_OPCODE(OP_SEND),         Q9_OPCODE(OP_POSITION),     Q9_OPCODE(OP_RESET),
    Q9_OPCODE(OP_REGET),        Q9_OPCODE(OP_SET_PROP),     Q9_OPCODE(OP_GET_PROP),
    Q9_OPCODE(OP_KEY_INDEX),    Q9_OPCODE(OP_QUERY),        Q9_OPCODE(OP_CLEAR_RECORD),
    Q9_OPCODE(OP_SET_KEY_PROP), Q9_OPCODE(OP_GET_KEY_PROP), Q9_OPCODE(OP_DRIVER_ENTRY),
    Q9_OPCODE(OP_NOOP_92),      Q9_OPCODE(OP_NOOP_93),
};
#undef Q9_OPCODE
// The build fails if a row is added or dropped without changing this count.
static_assert(std::size(kOpcodeNames) == 44, "one row per operation code");

}  // namespace

const char* OpcodeName(int32_t opcode) {
  for (const OpcodeEntry& entry : kOpcodeNames) {
    if (entry.code == opcode) return entry.name;
  }
  // A code with no row gives null rather than placeholder text, so a caller has to test the result
  // before printing it.
  return nullptr;
}

}  // namespace q9dos
