// GetProperty: the choice of scope, and the properties of the file itself.
#include <cstdint>

#include "driver/props/current_key.h"
#include "driver/props/property_numbers.h"
#include "driver/props/property_queries.h"
#include "host/driver_services.h"

namespace q9dos {

namespace {

constexpr uint32_t kFlagBit22 = 1u << 22;
constexpr uint32_t kFlagBit24 = 1u << 24;

// Reassembles the four flag bytes low byte first, undoing the little-endian layout of the
// registration. With kDriverFlags 0x00800001, bits 22 and 24 are clear, so kPropDriverFlag22 and
// kPropDriverFlag24 answer empty.
uint32_t RegistrationFlags(const DrvReg& reg) {
  return static_cast<uint32_t>(reg.flags[0]) | static_cast<uint32_t>(reg.flags[1]) << 8 |
         static_cast<uint32_t>(reg.flags[2]) << 16 |
         static_cast<uint32_t>(reg.flags[3]) << 24;
}

uint32_t AttrBit(const Drv_FCB* fcb, int bit) { return (fcb->attrs >> bit) & 1; }

bool AltKeyInForce(const Drv_FCB* fcb) { return (fcb->status & kStatusAltKey) != 0; }

// Memos that negative indexes skip (flags bit 2).
uint32_t SkippedMemos(const Drv_FCB* fcb) {
  uint32_t skipped = 0;
  // Counts memos with bit 2 of their flags set. With no memo array the count is 0, whatever
  // memo_count says.
  if (fcb->memos == nullptr) return 0;
  for (uint32_t i = 0; i < fcb->memo_count; ++i) {
    skipped += (fcb->memos[i].flags & 4) != 0;
  }
  return skipped;
}

void KeyInUseNumber(const Drv_FCB* fcb, PropertyAnswer* answer) {
  Drv_KCB* key = nullptr;
  // While the alternate key status bit is set, the alternate key is reported in place of the
  // current key.
  if (AltKeyInForce(fcb)) {
    key = fcb->alt_key;
  } else {
    GetCurrentKey(fcb, &key);
  }
  if (key != nullptr) AnswerUnsigned(key->number, answer);
}

void GetFileProperty(const Drv_FCB* fcb, int32_t property, const DrvReg& reg,
                     PropertyAnswer* answer) {
  switch (property) {
    case kPropCurrentKeyNumber:
      return KeyInUseNumber(fcb, answer);
    case kPropLogoutNumber:
      return AnswerSigned(Qor$getLogoutNumber(fcb->decl), answer);
    case kPropTraceFile:
      // The trace name is answered only while tracing is on. ReadTraceSettings clears profiling
      // when the name cannot be allocated, so the name is set whenever this branch reads it.
      if (fcb->profiling != 0) AnswerText(fcb->trace_name, answer);
      return;
    case kPropAlwaysFalse1:
    case kPropAlwaysFalse2:
    case kPropLevel:
      // AnswerFlag(0) leaves the answer empty, so these properties always answer nothing.
      return AnswerFlag(0, answer);
    case kPropAltValue:
      return AnswerSigned(AltKeyInForce(fcb) ? fcb->alt_value : 0, answer);
    case kPropDriverName:
      return AnswerText(reg.driver_name, answer);
    case kPropDriverFlag24:
      return AnswerFlag((RegistrationFlags(reg) & kFlagBit24) != 0, answer);
    case kPropKeyCount:
      return AnswerSigned(static_cast<int32_t>(fcb->key_count), answer);
    case kPropSkippedMemos:
      return AnswerSigned(static_cast<int32_t>(SkippedMemos(fcb)), answer);
    case kPropMemoCount:
      // Answers the count minus the skipped memos: 5 memos with 2 skipped answers 3.
      return AnswerSigned(static_cast<int32_t>(fcb->memo_count - SkippedMemos(fcb)),
                          answer);
    case kPropFieldCount:
      return AnswerSigned(static_cast<int32_t>(fcb->field_count), answer);
    case kPropDetailsNeedAllow:
      return AnswerFlag(AttrBit(fcb, 0), answer);
    case kPropOptions:
      return AnswerText(fcb->options, answer);
    case kPropOwner:
      return AnswerText(fcb->owner, answer);
    case kPropName:
      return AnswerText(fcb->name, answer);
    case kPropLabel:
      return AnswerText(fcb->label, answer);
    case kPropOemConversion:
      return AnswerFlag(AttrBit(fcb, 4), answer);
    case kPropAttrBit2:
      return AnswerFlag(AttrBit(fcb, 2), answer);
    case kPropDetails:
      return AnswerFlag(fcb->details != 0, answer);
    case kPropDriverFlag22:
      return AnswerFlag((RegistrationFlags(reg) & kFlagBit22) != 0, answer);
    case kPropAttrBit3:
      return AnswerFlag(AttrBit(fcb, 3), answer);
    case kPropMayCreate:
      return AnswerFlag(AttrBit(fcb, 1), answer);
    default:
      return;
  }
}

}  // namespace

int GetProperty(const Drv_FCB* fcb, const char* property_text, int32_t index,
                const DrvReg& reg, PropertyAnswer* answer) {
  *answer = PropertyAnswer{};
  // A property text without leading digits reads as 0.
  const int32_t property = DecimalNumber(property_text);
  // The index picks the scope: a positive index is a 1-based field or key number, a negative one
  // goes negated to GetMemoProperty, and 0 selects the file.
  if (index > 0) {
    GetFieldProperty(fcb, property, static_cast<uint32_t>(index), answer);
  } else if (index < 0) {
    // -index as unsigned arithmetic, so the most negative index has a memo
    // number too.
    GetMemoProperty(fcb, property, 0u - static_cast<uint32_t>(index), answer);
  } else if (property != kPropValue) {
    // 31935 belongs to the field scope, where index 0 selects no field.
    GetFileProperty(fcb, property, reg, answer);
  }
  // Always returns 0; the outcome of the query is carried by the answer alone.
  return 0;
}

}  // namespace q9dos
