// The operation codes that the host passes to a driver's entry point, and
// their names (as the trace log writes them), in namespace q9dos.
#ifndef Q9DOS_OPCODES_HPP_
#define Q9DOS_OPCODES_HPP_

#include <cstdint>

#include "q9dos/export.h"

namespace q9dos {

enum Opcode : int32_t {
  OP_ADD = 1,
  OP_APPEND = 4,
  OP_CLOSE = 7,
  OP_COPY = 9,
  OP_CREATE = 10,
  OP_EMPTY = 13,
  OP_EOF = 14,
  OP_GET = 16,
  OP_LOCK = 20,
  OP_LOCK_WAIT = 21,
  OP_NAME = 23,
  OP_NEXT = 24,
  OP_OPEN = 25,
  OP_POINTER = 27,
  OP_FLUSH = 29,
  OP_PUT = 30,
  OP_PREVIOUS = 31,
  OP_RECORDS = 32,
  OP_REMOVE = 37,
  OP_RENAME = 38,
  OP_SET = 41,
  OP_SET_POS = 43,
  OP_SHARE = 48,
  OP_UNLOCK = 50,
  OP_ADD_LEN = 51,
  OP_BYTES = 52,
  OP_GET_LEN = 53,
  OP_PUT_POS = 54,
  OP_PUT_POS_LEN = 55,
  OP_APPEND_LEN = 59,
  OP_SEND = 60,
  OP_POSITION = 61,
  OP_RESET = 63,
  OP_REGET = 66,
  OP_SET_PROP = 71,
  OP_GET_PROP = 72,
  OP_KEY_INDEX = 73,
  OP_QUERY = 74,
  OP_CLEAR_RECORD = 82,
  OP_SET_KEY_PROP = 85,
  OP_GET_KEY_PROP = 86,
  OP_DRIVER_ENTRY = 91,
  OP_NOOP_92 = 92,
  OP_NOOP_93 = 93,
};

// The enumerator's name ("OP_NEXT"), or null for a code without a name.
Q9_RUNTIME_API const char* OpcodeName(int32_t opcode);

}  // namespace q9dos

#endif  // Q9DOS_OPCODES_HPP_
