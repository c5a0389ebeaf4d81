// Properties of the fields of the record, and of the keys by number.
#include <cstdint>
#include <cstring>

#include "driver/props/property_numbers.h"
#include "driver/props/property_queries.h"
#include "host/driver_services.h"

namespace q9dos {

namespace {

// Fields of this type answer kPropFieldCount with their group_count; every other type answers 1.
constexpr uint8_t kGroup = 22;

bool IsDecimalType(uint8_t type) { return type == 10 || type == 11; }

void GetKeyNumber(const Drv_FCB* fcb, uint32_t n, PropertyAnswer* answer) {
  // n is at least 1, since GetProperty calls only with a positive index. An n above key_count, or
  // no key array, leaves the answer empty.
  if (n > fcb->key_count || fcb->keys == nullptr) return;
  AnswerUnsigned(fcb->keys[n - 1].number, answer);
}

// A name equal to the label is left for the label to answer.
bool NameEqualsLabel(const FieldInfo& field) {
  return field.name != nullptr && field.label != nullptr &&
         std::strcmp(field.name, field.label) == 0;
}

}  // namespace

void GetFieldProperty(const Drv_FCB* fcb, int32_t property, uint32_t n,
                      PropertyAnswer* answer) {
  if (property == kPropKeyNumber) return GetKeyNumber(fcb, n, answer);
  // The same bound applies to fields: with 3 fields, n of 4 answers nothing and n of 3 reads
  // fields[2].
  if (n > fcb->field_count || fcb->fields == nullptr) return;
  const FieldInfo& field = fcb->fields[n - 1];
  switch (property) {
    case kPropFieldCount:
      return AnswerSigned(field.type == kGroup ? field.group_count : 1, answer);
    case kPropName:
      // A field named like its label answers an empty name, leaving kPropLabel to give that text.
      if (!NameEqualsLabel(field)) AnswerText(field.name, answer);
      return;
    case kPropLabel:
      return AnswerText(field.label, answer);
    case kPropTypeParam:
      if (IsDecimalType(field.type)) {
        AnswerSigned(field.part.numeric.type_param, answer);
      }
      return;
    case kPropElements:
      // Answers 0 for 0 or 1 elements, so 5 elements answers 5 and a single element answers 0.
      return AnswerSigned(field.elements > 1 ? static_cast<int32_t>(field.elements) : 0,
                          answer);
    case kPropOverlaid:
      return AnswerSigned(field.overlaid, answer);
    case kPropTypeName:
      return AnswerText(drv_GetTypeName(field.type), answer);
    case kPropSize:
      return AnswerSigned(static_cast<int32_t>(field.size), answer);
    default:
      return;
  }
}

}  // namespace q9dos
