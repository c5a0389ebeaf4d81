// A field as a descriptor walk gives it, for tests of the codecs that take
// one field at a time.
#ifndef Q9_TESTS_LAYOUT_DESCRIPTOR_FIELDS_H_
#define Q9_TESTS_LAYOUT_DESCRIPTOR_FIELDS_H_

#include <cstdint>

#include "runtime/records/descriptor_walker.h"

namespace q9dos {

inline DescriptorField FieldOf(uint8_t type, uint32_t size, uint8_t digits = 0,
                               uint8_t decimals = 0) {
  DescriptorField field{};
  field.type = type;
  field.elem_size = size;
  field.digits = digits;
  field.type_param = decimals;
  field.name = field.label = field.type_text = field.desc_text = "";
  return field;
}

}  // namespace q9dos

#endif  // Q9_TESTS_LAYOUT_DESCRIPTOR_FIELDS_H_
