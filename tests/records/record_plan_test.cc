// Clearing and conversion keep a prepared plan per descriptor address; these
// tests reuse one address for different descriptors, so that a plan served
// to the wrong descriptor shows in the record's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "host/driver_services.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/record_plan.h"

namespace q9dos {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes OneField(int type, uint32_t size) {
  ClassDescriptorBuilder b;
  b.Field("F", type, size);
  return b.Build();
}

// Clears a record pre-filled with 0xAA and returns its bytes.
Bytes Cleared(const uint8_t* descriptor, size_t size, int32_t value) {
  Bytes record(size, 0xAA);
  Qor$CLEAR(record.data(), descriptor, value);
  return record;
}

// Converts a record of OEM u-umlauts (0x81) and returns its bytes.
Bytes Converted(const uint8_t* descriptor, size_t size) {
  Bytes record(size, 0x81);
  Qor$OEMTOANSIdesc(record.data(), descriptor);
  return record;
}

// One buffer that holds one descriptor after another at the same address,
// as a descriptor freed and another built in its place does.
class ReusedAddress {
 public:
  ReusedAddress() : storage_(256), at_(storage_.data()) {}
  const uint8_t* Hold(const Bytes& descriptor) {
    EXPECT_LE(descriptor.size(), storage_.size());
    storage_.assign(descriptor.begin(), descriptor.end());
    EXPECT_EQ(storage_.data(), at_) << "the descriptor moved";
    return storage_.data();
  }

 private:
  Bytes storage_;
  const uint8_t* at_;
};

TEST(RecordPlan, ADescriptorBuiltWhereAnotherWasIsClearedByItsOwnFields) {
  // Each pair has descriptors of one length that differ in a single byte:
  // only comparing every byte tells them apart.
  const struct {
    int first_type, second_type;
    int32_t value;
    Bytes first_cleared, second_cleared;
  } kPairs[] = {
      {kTypeString, kTypeZString, 0, {' ', ' ', ' ', ' '}, {0, 0, 0, 0}},
      {kTypeUnpackedDecimal, kTypeString, 0, {'0', '0', '0', '0'}, {' ', ' ', ' ', ' '}},
      {kTypeLong, kTypeULong, 1, {0xFF, 0xFF, 0xFF, 0x7F}, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  ReusedAddress address;
  for (const auto& pair : kPairs) {
    const Bytes first = OneField(pair.first_type, 4);
    const Bytes second = OneField(pair.second_type, 4);
    ASSERT_EQ(first.size(), second.size());
    for (int round = 0; round < 2; ++round) {  // back to the first as well
      EXPECT_EQ(Cleared(address.Hold(first), 4, pair.value), pair.first_cleared)
          << pair.first_type << " round " << round;
      EXPECT_EQ(Cleared(address.Hold(second), 4, pair.value), pair.second_cleared)
          << pair.second_type << " round " << round;
    }
  }
}

TEST(RecordPlan, ADescriptorBuiltWhereAnotherWasIsConvertedByItsOwnFields) {
  const Bytes text = OneField(kTypeString, 4);
  const Bytes binary = OneField(kTypeBinary, 4);
  ASSERT_EQ(text.size(), binary.size());
  ReusedAddress address;
  for (int round = 0; round < 2; ++round) {
    EXPECT_NE(Converted(address.Hold(text), 4), Bytes(4, 0x81)) << round;
    EXPECT_EQ(Converted(address.Hold(binary), 4), Bytes(4, 0x81)) << round;
  }
}

TEST(RecordPlan, AMalformedDescriptorWhereAWellFormedOneWasChangesNothing) {
  const Bytes good = OneField(kTypeString, 4);
  Bytes bad = good;
  bad[6] = 2;  // claims a second field that is not there
  ReusedAddress address;
  EXPECT_EQ(Cleared(address.Hold(good), 4, 0), Bytes(4, ' '));
  EXPECT_EQ(Cleared(address.Hold(bad), 4, 0), Bytes(4, 0xAA));
  EXPECT_EQ(Converted(address.Hold(bad), 4), Bytes(4, 0x81));
  EXPECT_EQ(Cleared(address.Hold(good), 4, 0), Bytes(4, ' '));
}

// Descriptor k: a long, then a fixed string of k + 1 bytes.
Bytes NumberAndText(size_t k) {
  ClassDescriptorBuilder b;
  b.Field("N", kTypeLong).Field("S", kTypeString, static_cast<uint32_t>(k + 1));
  return b.Build();
}

TEST(RecordPlan, MoreDescriptorsThanAThreadKeepsAreEachClearedByTheirOwn) {
  std::vector<Bytes> descriptors;
  for (size_t k = 0; k < 3 * kPlansPerThread; ++k)
    descriptors.push_back(NumberAndText(k));
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < descriptors.size(); ++k) {
      Bytes want(4, 0);
      want.resize(4 + k + 1, ' ');
      want.push_back(0xAA);  // one byte past the record stays
      EXPECT_EQ(Cleared(descriptors[k].data(), want.size(), 0), want)
          << "descriptor " << k << " round " << round;
    }
  }
}

// Each thread keeps plans of its own, and they go with the thread: under the
// leak checker a plan left behind by an ended thread fails the program.
TEST(RecordPlan, ThreadsClearByTheirOwnPlansAndFreeThemWhenTheyEnd) {
  const Bytes text = OneField(kTypeString, 4);
  const Bytes number = OneField(kTypeLong, 4);
  int wrong[2] = {0, 0};
  auto work = [&](int which) {
    for (int round = 0; round < 100; ++round) {
      wrong[which] += Cleared(text.data(), 4, 0) != Bytes(4, ' ');
      wrong[which] += Cleared(number.data(), 4, -1) != (Bytes{0, 0, 0, 0x80});
    }
  };
  std::thread first(work, 0);
  std::thread second(work, 1);
  first.join();
  second.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}

TEST(RecordPlan, RecordsAndDescriptorsBeyondThePlannedSizeAreClearedAlike) {
  // A record larger than a plan holds: a string at each end.
  ClassDescriptorBuilder big_record;
  big_record.Field("S", kTypeString, 2).RecordSize(kMaxPlannedBytes + 2);
  big_record.Field("T", kTypeString, 2).At(kMaxPlannedBytes);
  // A descriptor larger than a plan holds: strings of 2 bytes throughout.
  ClassDescriptorBuilder big_descriptor;
  for (uint32_t k = 0; k < kMaxPlannedBytes / 16; ++k)
    big_descriptor.Field("S" + std::to_string(k), kTypeString, 2);
  const struct {
    ClassDescriptorBuilder* builder;
    size_t record_size;
  } kCases[] = {{&big_record, kMaxPlannedBytes + 2},
                {&big_descriptor, kMaxPlannedBytes / 8}};
  for (const auto& c : kCases) {
    const Bytes descriptor = c.builder->Build();
    ASSERT_FALSE(descriptor.empty()) << c.builder->Error();
    ASSERT_GT(std::max(descriptor.size(), c.record_size), kMaxPlannedBytes);
    for (int round = 0; round < 2; ++round) {
      const Bytes record = Cleared(descriptor.data(), c.record_size, 0);
      EXPECT_EQ(Bytes(record.begin(), record.begin() + 2), Bytes(2, ' '));
      EXPECT_EQ(Bytes(record.end() - 2, record.end()), Bytes(2, ' '));
      const Bytes converted = Converted(descriptor.data(), c.record_size);
      EXPECT_NE(converted.front(), 0x81);
      EXPECT_NE(converted.back(), 0x81);
    }
  }
}

}  // namespace

}  // namespace q9dos
