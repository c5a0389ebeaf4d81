// Small helpers for the class descriptor tests.
#ifndef Q9_TESTS_CLASSDESC_DESCRIPTOR_HELPERS_H_
#define Q9_TESTS_CLASSDESC_DESCRIPTOR_HELPERS_H_

#include <cstdint>
#include <vector>

#include "runtime/records/byte_coding.h"
#include "runtime/records/class_descriptor_format.h"

namespace q9dos {

// The descriptor of a 256-byte record with a single 256-byte fixed string
// "ITMLIST:ITMNAME", in its 34-byte short form.
inline std::vector<uint8_t> ListQueueDescriptor() {
  std::vector<uint8_t> bytes = {0x16, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00,
                                0x00, 0x22, 0x00, 0x00, 0x00, 0x12, 0x02, 0x21, 0x00};
  for (const char* c = "ITMLIST:ITMNAME"; *c != 0; ++c) bytes.push_back(*c);
  bytes.push_back(0);
  return bytes;
}

// Values of a 412-byte field descriptor record.
struct FieldDescValues {
  uint8_t type;
  uint8_t level;
  uint32_t offset;
  uint32_t elem_size;
  uint32_t group_count;
  int8_t dim_count;
};

inline FieldDescValues ReadFieldDesc(const uint8_t* d) {
  return {d[kFdTypeAt],
          d[kFdLevelAt],
          LoadU32(d + kFdOffsetAt),
          LoadU32(d + kFdElemSizeAt),
          LoadU32(d + kFdGroupCountAt),
          static_cast<int8_t>(d[kFdDimCountAt])};
}

}  // namespace q9dos

#endif  // Q9_TESTS_CLASSDESC_DESCRIPTOR_HELPERS_H_
