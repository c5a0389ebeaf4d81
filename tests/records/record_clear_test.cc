/*
 * Checks Qor$CLEAR, which fills every field of a record laid out by a class descriptor with a
 * per-type value picked by the sign of its value argument: zero or blank for 0, the highest for
 * positive, the lowest for negative. Each record starts filled with 0xAA, so any byte CLEAR leaves
 * alone shows in the compared image. Descriptors come from ClassDescriptorBuilder or the
 * short-form list queue helper. The cases cover every field type, the largest finite reals,
 * overlays, dimensioned groups, and refused or null input.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "host/driver_services.h"
#include "runtime/records/class_descriptor_builder.h"
#include "tests/records/descriptor_helpers.h"

namespace q9dos {

namespace {

using Bytes = std::vector<uint8_t>;

// Clears a record pre-filled with 0xAA and returns its bytes.
Bytes Cleared(const Bytes& descriptor, size_t size, int32_t value) {
  // The caller picks the size, and it is the expected image's length, so a byte that CLEAR skipped
  // would still read 0xAA.
  Bytes record(size, 0xAA);
  Qor$CLEAR(record.data(), descriptor.data(), value);
  return record;
}

Bytes OneField(int type, uint32_t size) {
  ClassDescriptorBuilder b;
  b.Field("F", type, size);
  return b.Build();
}

TEST(RecordClear, SetsEachTypeToZeroHighestOrLowest) {
  // Packed decimals hold one digit per nibble plus a sign nibble: size 5 gives 5 + 1 = 6 nibbles,
  // or 3 bytes, 99999 with sign C or D. Size 4 gives 5 nibbles, padded to 3 bytes with a leading
  // zero nibble, so the bytes are 0x09 0x99 0x9C.
  const struct {
    int type;
    uint32_t size;
    int32_t value;
    Bytes want;
  } kCases[] = {
      {kTypeByte, 0, 0, {0x00}},
      {kTypeByte, 0, 5, {0xFF}},
      {kTypeByte, 0, -5, {0x00}},
      {kTypeShort, 0, 1, {0xFF, 0x7F}},
      {kTypeShort, 0, -1, {0x00, 0x80}},
      {kTypeUShort, 0, 1, {0xFF, 0xFF}},
      {kTypeUShort, 0, -1, {0x00, 0x00}},
      {kTypeDate, 0, 0, {0, 0, 0, 0}},
      {kTypeTime, 0, 1, {0xFF, 0xFF, 0xFF, 0x7F}},
      {kTypeLong, 0, 1, {0xFF, 0xFF, 0xFF, 0x7F}},
      {kTypeLong, 0, -1, {0x00, 0x00, 0x00, 0x80}},
      {kTypeULong, 0, 1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {kTypeULong, 0, -1, {0, 0, 0, 0}},
      {kTypeReal4, 0, 0, {0, 0, 0, 0}},
      {kTypeReal4, 0, 1, {0xFF, 0xFF, 0x7F, 0x7F}},
      {kTypeReal4, 0, -1, {0xFF, 0xFF, 0x7F, 0xFF}},
      {kTypeReal8, 0, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x7F}},
      {kTypeReal8, 0, -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF}},
      {kTypePackedDecimal, 5, 0, {0x00, 0x00, 0x0C}},
      {kTypePackedDecimal, 5, 1, {0x99, 0x99, 0x9C}},
      {kTypePackedDecimal, 5, -1, {0x99, 0x99, 0x9D}},
      {kTypePackedDecimal, 4, 1, {0x09, 0x99, 0x9C}},  // 4 digits, 3 bytes
      {kTypeUnpackedDecimal, 3, 0, {'0', '0', '0'}},
      {kTypeUnpackedDecimal, 3, 1, {'9', '9', '9'}},
      {kTypeUnpackedDecimal, 3, -1, {'0', '0', '0'}},
      {kTypeLegacyReal8, 0, 0, Bytes(8, 0x00)},
      {kTypeLegacyReal8, 0, 1, Bytes(8, 0xFF)},
      {kTypeString, 3, 0, {' ', ' ', ' '}},
      {kTypeString, 3, 1, {0xFF, 0xFF, 0xFF}},
      {kTypeString, 3, -1, {0x00, 0x00, 0x00}},
      {kTypeZString, 3, 0, {0x00, 0x00, 0x00}},
      {kTypeZString, 3, 1, {0xFF, 0xFF, 0x00}},
      {kTypeLString, 3, 0, {0x00, 0x00, 0x00}},
      {kTypeLString, 3, 1, {0x02, 0xFF, 0xFF}},
      {kTypeLString, 3, -1, {0x00, 0x00, 0x00}},
      {kTypeBinary, 2, 0, {0x00, 0x00}},
      {kTypeBinary, 2, 1, {0xFF, 0xFF}},
      {kTypeHost17, 1, -1, {0x00}},
  };
  // The table also shows some fill rules. A high ZString keeps its last byte as the terminator. A
  // high LString stores its length 2 before two 0xFF bytes. Unsigned types and strings go to all
  // zero bytes when the value is negative.
  for (const auto& c : kCases) {
    Bytes descriptor = OneField(c.type, c.size);
    ASSERT_FALSE(descriptor.empty());
    EXPECT_EQ(Cleared(descriptor, c.want.size(), c.value), c.want)
        << drv_GetTypeName(c.type) << " size " << c.size << " value " << c.value;
  }
}

TEST(RecordClear, HighestRealsAreTheLargestFiniteValues) {
  ClassDescriptorBuilder b;
  b.Field("S", kTypeReal4).Field("D", kTypeReal8);
  // The 4-byte single sits right before the 8-byte double, 12 bytes in all. Both are copied out
  // with memcpy rather than read through a cast pointer.
  Bytes record = Cleared(b.Build(), 12, 1);
  float single;
  double real;
  std::memcpy(&single, record.data(), 4);
  std::memcpy(&real, record.data() + 4, 8);
  EXPECT_EQ(single, FLT_MAX);
  EXPECT_EQ(real, DBL_MAX);
}

TEST(RecordClear, ListQueueRecordBecomesBlank) {
  EXPECT_EQ(Cleared(ListQueueDescriptor(), 256, 0), Bytes(256, ' '));
}

TEST(RecordClear, OverlaysKeepWhatTheFieldTheyOverlayGot) {
  ClassDescriptorBuilder b;
  b.Field("S", kTypeString, 4);
  b.Field("N", kTypeLong).At(0);  // overlays S wholly
  b.BeginGroup("V").At(0);        // a group over S
  b.Field("V1", kTypeShort);
  b.EndGroup();
  b.Field("T", kTypeShort);
  b.Field("P", kTypeLong).At(5);  // sticks out past T
  Bytes descriptor = b.Build();
  ASSERT_FALSE(descriptor.empty()) << b.Error();
  // Trace: S gets the fill (spaces or 0xFF), and N and V1 leave those bytes as they are. T at
  // bytes 4 and 5 becomes 0 0 or 0xFF 0x7F. P keeps T's byte 5, and its three bytes past T come
  // out 0 in both images.
  EXPECT_EQ(Cleared(descriptor, 9, 0), (Bytes{' ', ' ', ' ', ' ', 0, 0, 0, 0, 0}));
  EXPECT_EQ(Cleared(descriptor, 9, 1),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0}));
}

TEST(RecordClear, GroupArraysAreClearedElementByElement) {
  ClassDescriptorBuilder b;
  b.Field("HEAD", kTypeShort);
  b.BeginGroup("LINES").Dim(3);
  b.Field("QTY", kTypeByte);
  b.Field("CODE", kTypeString, 1).Dim(2);
  b.EndGroup();
  b.RecordSize(13);  // one spare byte at the end
  Bytes descriptor = b.Build();
  ASSERT_FALSE(descriptor.empty()) << b.Error();
  // Each of the three LINES elements becomes a zero QTY followed by two blank CODE bytes. The
  // bytes after the last element come out zero, not 0xAA.
  EXPECT_EQ(Cleared(descriptor, 13, 0),
            (Bytes{0, 0, 0, ' ', ' ', 0, ' ', ' ', 0, ' ', ' ', 0, 0}));
}

TEST(RecordClear, RefusedDescriptorsAndNullRecordsChangeNothing) {
  Bytes descriptor = ListQueueDescriptor();
  // The descriptor is refused as a whole, so no byte of the 0xAA record changes. The call after
  // this one only has to return when the record pointer is null.
  descriptor[6] = 2;  // claims a second field that is not there
  EXPECT_EQ(Cleared(descriptor, 256, 0), Bytes(256, 0xAA));
  Qor$CLEAR(nullptr, ListQueueDescriptor().data(), 0);
}

}  // namespace

}  // namespace q9dos
