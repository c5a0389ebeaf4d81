// The operation codes of the driver's entry point: the public
// q9dos/opcodes.hpp, whose names the runtime and the driver use unqualified.
#ifndef Q9_HOST_OPCODES_H_
#define Q9_HOST_OPCODES_H_

#include "q9dos/opcodes.hpp"

using q9dos::Opcode;
using q9dos::OpcodeName;

using q9dos::OP_ADD;
using q9dos::OP_APPEND;
using q9dos::OP_CLOSE;
using q9dos::OP_COPY;
using q9dos::OP_CREATE;
using q9dos::OP_EMPTY;
using q9dos::OP_EOF;
using q9dos::OP_GET;
using q9dos::OP_LOCK;
using q9dos::OP_LOCK_WAIT;
using q9dos::OP_NAME;
using q9dos::OP_NEXT;
using q9dos::OP_OPEN;
using q9dos::OP_POINTER;
using q9dos::OP_FLUSH;
using q9dos::OP_PUT;
using q9dos::OP_PREVIOUS;
using q9dos::OP_RECORDS;
using q9dos::OP_REMOVE;
using q9dos::OP_RENAME;
using q9dos::OP_SET;
using q9dos::OP_SET_POS;
using q9dos::OP_SHARE;
using q9dos::OP_UNLOCK;
using q9dos::OP_ADD_LEN;
using q9dos::OP_BYTES;
using q9dos::OP_GET_LEN;
using q9dos::OP_PUT_POS;
using q9dos::OP_PUT_POS_LEN;
using q9dos::OP_APPEND_LEN;
using q9dos::OP_SEND;
using q9dos::OP_POSITION;
using q9dos::OP_RESET;
using q9dos::OP_REGET;
using q9dos::OP_SET_PROP;
using q9dos::OP_GET_PROP;
using q9dos::OP_KEY_INDEX;
using q9dos::OP_QUERY;
using q9dos::OP_CLEAR_RECORD;
using q9dos::OP_SET_KEY_PROP;
using q9dos::OP_GET_KEY_PROP;
using q9dos::OP_DRIVER_ENTRY;
using q9dos::OP_NOOP_92;
using q9dos::OP_NOOP_93;

#endif  // Q9_HOST_OPCODES_H_
