#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "host/driver_services.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/code_pages.h"
#include "tests/records/descriptor_helpers.h"

namespace q9dos {

namespace {

using Bytes = std::vector<uint8_t>;

// One field of each kind that conversion treats differently.
Bytes MixedDescriptor() {
  ClassDescriptorBuilder b;
  b.Field("N", kTypeLong);             // 0..3
  b.Field("S", kTypeString, 3);        // 4..6
  b.Field("Z", kTypeZString, 5);       // 7..11
  b.Field("L", kTypeLString, 5);       // 12..16
  b.Field("B", kTypeBinary, 2);        // 17..18
  b.Field("O", kTypeString, 4).At(0);  // text laid over N
  b.BeginGroup("G").Dim(2);            // 19..20
  b.Field("T", kTypeString, 1);
  b.EndGroup();
  b.Field("W", kTypeString, 2).At(5);  // overlays part of S
  return b.Build();
}

// OEM bytes: u-umlaut 0x81, o-umlaut 0x94, a-umlaut 0x84.
const Bytes kOem = {0x81, 0x82, 0x83, 0x84,        // N: a number
                    0x81, 'a',  0x84,              // S
                    0x94, 0x81, 0x00, 0x81, 0x81,  // Z: text ends at the zero
                    0x02, 0x81, 0x94, 0x81, 0x81,  // L: length 2
                    0x81, 0x81,                    // B
                    0x81, 0x94};                   // G: two elements of T
const Bytes kAnsi = {0x81, 0x82, 0x83, 0x84, 0xFC, 'a',  0xE4, 0xF6, 0xFC, 0x00, 0x81,
                     0x81, 0x02, 0xFC, 0xF6, 0x81, 0x81, 0x81, 0x81, 0xFC, 0xF6};
// Bytes that no conversion may touch, whatever the code pages.
const size_t kUntouched[] = {0, 1, 2, 3, 9, 10, 11, 12, 15, 16, 17, 18};

TEST(RecordConversion, ConvertsOnlyTheTextOfTextFields) {
  if (!PlatformConvertsCp437Cp1252()) {
    std::printf(
        "the system's code pages are not 437 and 1252: only the "
        "bytes that must stay are checked\n");
  }
  Bytes descriptor = MixedDescriptor();
  ASSERT_FALSE(descriptor.empty());
  Bytes record = kOem;
  Qor$OEMTOANSIdesc(record.data(), descriptor.data());
  for (size_t at : kUntouched) EXPECT_EQ(record[at], kOem[at]) << at;
  if (PlatformConvertsCp437Cp1252()) {
    EXPECT_EQ(record, kAnsi);
  }
  Qor$ANSITOOEMdesc(record.data(), descriptor.data());
  if (PlatformConvertsCp437Cp1252()) {
    EXPECT_EQ(record, kOem);  // every text character has its counterpart
  }
  for (size_t at : kUntouched) EXPECT_EQ(record[at], kOem[at]) << at;
}

TEST(RecordConversion, LengthByteBeyondTheFieldIsCut) {
  ClassDescriptorBuilder b;
  b.Field("L", kTypeLString, 3).Field("X", kTypeByte);
  Bytes record = {0xFF, 0x81, 0x81, 0x81};  // says 255, holds 2
  Qor$OEMTOANSIdesc(record.data(), b.Build().data());
  EXPECT_EQ(record[0], 0xFF);
  EXPECT_EQ(record[3], 0x81);
  if (PlatformConvertsCp437Cp1252()) {
    EXPECT_EQ(record, (Bytes{0xFF, 0xFC, 0xFC, 0x81}));
  }
}

TEST(RecordConversion, ListQueueRecordIsConvertedWhole) {
  Bytes record(256, 0x81);
  Qor$OEMTOANSIdesc(record.data(), ListQueueDescriptor().data());
  if (PlatformConvertsCp437Cp1252()) {
    EXPECT_EQ(record, Bytes(256, 0xFC));
  } else {
    EXPECT_NE(record, Bytes(256, 0x81));
  }
}

}  // namespace

}  // namespace q9dos
