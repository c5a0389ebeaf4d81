// Properties of a key that the host attached to the control block.
#include <cstdint>

#include "driver/props/property_numbers.h"
#include "driver/props/property_queries.h"

namespace q9dos {

namespace {

constexpr uint8_t kKeyFlag0 = 1u << 0;
constexpr uint8_t kKeyFlag1 = 1u << 1;
constexpr uint8_t kKeyFlag2 = 1u << 2;
constexpr uint8_t kKeyFlag4 = 1u << 4;
// Bit 5 marks an index: it also makes property 29467 answer true and turns the type name from KEY
// to INDEX.
constexpr uint8_t kKeyIsIndex = 1u << 5;

// Component c (1-based), or null when the array ends before it.
const KeyComponent* FindComponent(const Drv_KCB* key, int32_t c) {
  if (c < 1 || key->components == nullptr) return nullptr;
  // Every item up to c is checked, so a c past the null-field terminator yields null: with two
  // components, c = 3 finds the null field at i = 2.
  for (int32_t i = 0; i < c; ++i) {
    if (key->components[i].field == nullptr) return nullptr;
  }
  return &key->components[c - 1];
}

}  // namespace

int GetKeyProperty(const Drv_KCB* key, const char* property_text, int32_t component,
                   PropertyAnswer* answer) {
  *answer = PropertyAnswer{};
  if (key == nullptr) return 0;
  const uint8_t flags = key->flags;
  switch (DecimalNumber(property_text)) {
    case kPropName:
      AnswerText(key->name, answer);
      break;
    case kPropLabel:
      AnswerText(key->label, answer);
      break;
    case kPropKeyValue:
      AnswerSigned(key->value, answer);
      break;
    case kPropKeyFlag0:
      // True when bit 0 or bit 5 is set, so flags of 0x20 alone answer true.
      AnswerFlag((flags & (kKeyIsIndex | kKeyFlag0)) != 0, answer);
      break;
    case kPropKeyFlag1:
      AnswerFlag((flags & kKeyFlag1) != 0, answer);
      break;
    case kPropKeyFlag2:
      AnswerFlag((flags & kKeyFlag2) != 0, answer);
      break;
    case kPropKeyFlag4:
      AnswerFlag((flags & kKeyFlag4) != 0, answer);
      break;
    case kPropComponentField:
      if (const KeyComponent* item = FindComponent(key, component)) {
        // field_index counts from 0 and the answer from 1: a field_index of 0 answers 1.
        AnswerUnsigned(static_cast<uint32_t>(item->field->field_index) + 1, answer);
      }
      break;
    case kPropComponentNotOne:
      if (const KeyComponent* item = FindComponent(key, component)) {
        // Any value other than exactly 1, including 0, answers true.
        AnswerFlag(item->value != 1, answer);
      }
      break;
    case kPropTypeName:
      AnswerText((flags & kKeyIsIndex) != 0 ? "INDEX" : "KEY", answer);
      break;
    default:
      break;
  }
  // Unknown numbers fall to default and leave the cleared answer empty.
  return 0;
}

}  // namespace q9dos
