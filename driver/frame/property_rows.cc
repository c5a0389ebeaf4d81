#include "driver/frame/property_rows.h"

#include <cstdint>
#include <cstring>

#include "driver/props/property_assignments.h"
#include "driver/props/property_queries.h"
#include "host/driver_entry.h"
#include "host/driver_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

// The index of a property operation: a signed 32-bit argument slot.
int32_t IndexValue(const Call& call) {
  return static_cast<int32_t>(static_cast<uint32_t>(call.FirstValue()));
}

// A zero-terminated copy of a popped string, or null when it has none or no
// copy can be made.
char* CopyOf(const CountedString& string) {
  if (string.length > static_cast<uint32_t>(INT32_MAX)) return nullptr;
  return drv_MakeCSTRING(string.text, static_cast<int32_t>(string.length));
}

// The value of an assignment: the first string's bytes and a zero byte, in
// a zero-filled block. Null when the block cannot be had.
char* ValueCopy(const CountedString& value) {
  auto* copy = static_cast<char*>(Qor$AllocZero(size_t{value.length} + 1));
  if (copy != nullptr && value.text != nullptr) {
    std::memcpy(copy, value.text, value.length);
  }
  return copy;
}

using Assignment = int (*)(Call& call, const char* property, uint32_t length,
                           const char* value);

// Copies value and property name, assigns, frees both. Without memory for
// the value nothing is assigned and the call reports 8; a property name that
// cannot be copied assigns nothing and reports nothing.
void AssignRow(Call& call, Assignment assign) {
  char* value = ValueCopy(call.first_string);
  if (value == nullptr) {
    call.error = kErrNotEnoughMemory;
    return;
  }
  char* property = CopyOf(call.second_string);
  if (property != nullptr) {
    call.error = assign(call, property, call.first_string.length, value);
    Qor$Free(property);
  }
  Qor$Free(value);
}

void Answer(Call& call, const PropertyAnswer& answer) {
  call.result_text = answer.text;
  call.result_length = answer.length;
}

}  // namespace

void SetPropertyRow(Call& call) {
  AssignRow(call, [](Call& c, const char* property, uint32_t length, const char* value) {
    return SetProperty(c.fcb, property, IndexValue(c), Dos$DrvReg, length, value);
  });
}

void SetKeyPropertyRow(Call& call) {
  AssignRow(call, [](Call& c, const char* property, uint32_t length, const char* value) {
    return SetKeyProperty(c.key, property, IndexValue(c), value, length);
  });
}

void GetPropertyRow(Call& call) {
  char* property = CopyOf(call.first_string);
  if (property == nullptr) return;
  PropertyAnswer answer;
  call.error = GetProperty(call.fcb, property, IndexValue(call), Dos$DrvReg, &answer);
  Answer(call, answer);
  Qor$Free(property);
}

void GetKeyPropertyRow(Call& call) {
  char* property = CopyOf(call.first_string);
  if (property == nullptr) return;
  PropertyAnswer answer;
  call.error = GetKeyProperty(call.key, property, IndexValue(call), &answer);
  Answer(call, answer);
  Qor$Free(property);
}

}  // namespace q9dos
