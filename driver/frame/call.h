// The values of one call of DOS, handed to the row of its operation code.
// None of them outlives the call.
#ifndef Q9_DRIVER_FRAME_CALL_H_
#define Q9_DRIVER_FRAME_CALL_H_

#include <cstdint>

#include "host/driver_services.h"
#include "host/records.h"

namespace q9dos {

struct Call {
  Call() = default;
  // The call as the frame starts it. Every member is set one by one: this
  // runs on every call, and a block clear of the whole object costs more.
  Call(int32_t code, uint8_t code_sets, FileDecl* declared, const uintptr_t* arguments)
      : opcode(code),
        sets(code_sets),
        file(declared),
        fcb(nullptr),
        key(nullptr),
        args(arguments),
        error(0),
        return_value(0),
        result_text(nullptr),
        result_length(0),
        first_string{nullptr, 0},
        second_string{nullptr, 0},
        created(false) {}

  int32_t opcode = 0;
  uint8_t sets = 0;  // the code sets of `opcode` (code_sets.h)
  FileDecl* file = nullptr;
  Drv_FCB* fcb = nullptr;           // the file's control block, when it has one
  Drv_KCB* key = nullptr;           // the key named by a key operation
  const uintptr_t* args = nullptr;  // cursor into the host's argument block

  // 0 success; -1 not carried out and not reported; else a host error.
  int32_t error = 0;
  uintptr_t return_value = 0;
  const char* result_text = nullptr;  // string result, pushed by the frame
  uint32_t result_length = 0;
  CountedString first_string{nullptr, 0};
  CountedString second_string{nullptr, 0};
  bool created = false;  // this call built the control block

  // The argument slot `index` places after the cursor; a missing argument
  // block reads as zeros.
  uintptr_t Value(int index) const { return args ? args[index] : 0; }
  uintptr_t FirstValue() const { return Value(0); }
  uintptr_t SecondValue() const { return Value(1); }
};

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_CALL_H_
