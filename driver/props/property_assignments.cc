#include "driver/props/property_assignments.h"

#include "driver/props/answer.h"
#include "driver/props/property_numbers.h"
#include "driver/props/property_queries.h"
#include "driver/props/trace_log_property.h"
#include "host/driver_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

constexpr int32_t kLowestLevel = 1;
constexpr int32_t kHighestLevel = 100;

// The memo's value buffer receives the value through the host's string
// stack, which cuts it to the buffer's size and clears the rest.
void AssignMemo(Drv_FCB* fcb, int32_t property, uint32_t m, uint32_t length,
                const char* value) {
  MemoEntry* memo = FindMemo(fcb, m);
  if (memo == nullptr || (property != kPropValue && property != kPropMemoValue)) return;
  Qor$PushString(value, length);
  Qor$PopString(memo->value, memo->value != nullptr ? memo->value_size : 0);
}

}  // namespace

void SetLevel(Drv_FCB* fcb, int32_t n) {
  if (n == 0) {
    fcb->status &= ~kStatusLevelSet;
    return;
  }
  fcb->status |= kStatusLevelSet;
  if (n < kLowestLevel) n = kLowestLevel;
  if (n > kHighestLevel) n = kHighestLevel;
  fcb->level_code = static_cast<uint16_t>(kHighestLevel + 1 - n);
}

int SetProperty(Drv_FCB* fcb, const char* property_text, int32_t index,
                const DrvReg& /*reg*/, uint32_t length, const char* value) {
  const int32_t property = DecimalNumber(property_text);
  if (index < 0) {
    AssignMemo(fcb, property, 0u - static_cast<uint32_t>(index), length, value);
    return 0;
  }
  // The value is zero-terminated, so its number reads straight from it.
  switch (property) {
    case kPropLogoutNumber:
      return kErrNotServed;
    case kPropTraceAppend:
      AppendToTraceLog(fcb, value, length);
      return 0;
    case kPropTraceFile:
      return SetTraceLog(fcb, value, length);
    case kPropLevel:
      SetLevel(fcb, DecimalNumber(value));
      return 0;
    case kPropDetails:
      fcb->details = static_cast<uint8_t>(DecimalNumber(value) & 0xFF);
      return 0;
    default:
      return 0;
  }
}

int SetKeyProperty(Drv_KCB* /*key*/, const char* /*property*/, int32_t /*index*/,
                   const char* /*value*/, uint32_t /*length*/) {
  return 0;
}

}  // namespace q9dos
