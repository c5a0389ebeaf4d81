// Descriptors that lie about their lengths or counts are refused as a whole,
// by every reader, without reading past the bytes they occupy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "host/class_descriptor.h"
#include "host/driver_services.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/descriptor_walker.h"
#include "tests/records/descriptor_helpers.h"

namespace q9dos {

namespace {

// A record with a group, dimensions and texts: every part of an entry.
std::vector<uint8_t> SampleDescriptor() {
  // Five entries result, in this order: ID, the group G, its members A and B, and C. The mutation
  // cases below choose their targets by this order.
  ClassDescriptorBuilder b;
  b.RecordName("REC", "Record");
  b.Field("ID", kTypeLong);
  b.BeginGroup("G").Dim(2);
  b.Field("A", kTypeString, 3).TypeText("@s3").DescText("a");
  b.Field("B", kTypeShort);
  b.EndGroup();
  b.Field("C", kTypeLString, 6).Label("see");
  return b.Build();
}

// The names are stored with their terminating zeros, so "REC" takes 3 + 1 = 4 bytes and "Record"
// takes 6 + 1 = 7.
constexpr size_t kFirstEntry = kDescHeaderSize + 4 + 7;  // after REC, Record
// Entry starts of SampleDescriptor's fields, found by walking the lengths.
std::vector<size_t> EntryStarts(const std::vector<uint8_t>& d) {
  std::vector<size_t> starts;
  // Each entry stores its own length, so adding it steps to the next entry. This is only called on
  // the unchanged sample, whose lengths are true.
  for (size_t pos = kFirstEntry; pos < d.size();
       pos += LoadU32(&d[pos + kEntryLengthAt])) {
    starts.push_back(pos);
  }
  return starts;
}

// Every reader refuses `bytes`: the walker, ClassDesc and the record
// services, which leave the record alone.
void ExpectRefused(const std::vector<uint8_t>& bytes, const char* why) {
  SCOPED_TRACE(why);
  DescriptorWalker walker;
  // Open returns null when it accepts a descriptor, so a refusal must give a non-null result.
  EXPECT_NE(walker.Open(bytes.data(), bytes.size()), nullptr);
  // The readers that trust the total length only get it when it is true.
  if (bytes.size() >= kDescHeaderSize &&
      LoadU32(&bytes[kDescTotalLengthAt]) <= bytes.size()) {
    // A refused descriptor leaves ClassDesc with no fields. FieldDesc(0) still returns a readable
    // entry that is not a group, and FieldDesc(1) returns null.
    ClassDesc reader(bytes.data(), /*flags=*/0);
    EXPECT_EQ(reader.NFields(), 0);
    ASSERT_NE(reader.FieldDesc(0), nullptr);
    EXPECT_NE(reader.FieldDesc(0)[kFdTypeAt], kTypeGroup);
    EXPECT_EQ(reader.FieldDesc(1), nullptr);
    // Even for a refused descriptor, FIELDNAME gives an empty string that the caller must release
    // with Qor$Free.
    char* name = reader.FIELDNAME(0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "");
    Qor$Free(name);
    // The 0xAA fill exposes any write: CLEAR and OEMTOANSIdesc must both leave all 64 bytes as
    // they were.
    std::vector<uint8_t> record(64, 0xAA);
    Qor$CLEAR(record.data(), bytes.data(), 0);
    Qor$OEMTOANSIdesc(record.data(), bytes.data());
    EXPECT_EQ(record, std::vector<uint8_t>(64, 0xAA));
  }
}

TEST(MalformedDescriptor, TheSampleAndTheListQueueDescriptorAreAccepted) {
  std::vector<uint8_t> sample = SampleDescriptor();
  ASSERT_FALSE(sample.empty());
  ASSERT_EQ(EntryStarts(sample).size(), 5u);
  DescriptorWalker walker;
  EXPECT_EQ(walker.Open(sample.data(), sample.size()), nullptr);

  std::vector<uint8_t> queue = ListQueueDescriptor();
  // The 18 fixed bytes, plus the 15-character name, plus its terminating zero, make 34.
  ASSERT_EQ(queue.size(), 34u);
  ASSERT_EQ(walker.Open(queue.data(), queue.size()), nullptr);
  EXPECT_EQ(walker.record_size(), 256u);
  DescriptorField field;
  ASSERT_TRUE(walker.Next(&field));
  EXPECT_STREQ(field.name, "ITMLIST:ITMNAME");
  EXPECT_EQ(field.type, kTypeString);
  EXPECT_EQ(field.offset, 0u);
  EXPECT_EQ(field.elem_size, 256u);
  EXPECT_FALSE(walker.Next(&field));

  // ClassDesc puts a group entry at index 0 ahead of the fields. The single string is therefore at
  // index 1, on level 1, while NFields counts only that one field.
  ClassDesc reader(queue.data(), /*flags=*/0);
  ASSERT_EQ(reader.NFields(), 1);
  EXPECT_EQ(ReadFieldDesc(reader.FieldDesc(0)).type, kTypeGroup);
  FieldDescValues got = ReadFieldDesc(reader.FieldDesc(1));
  EXPECT_EQ(got.type, kTypeString);
  EXPECT_EQ(got.level, 1);
  EXPECT_EQ(got.elem_size, 256u);
}

TEST(MalformedDescriptor, NullAndTinyInputsAreRefused) {
  DescriptorWalker walker;
  // A null descriptor is refused by the walker whatever size is given. ClassDesc reports no fields
  // and a type-0 entry for it, and the record services leave the record alone.
  EXPECT_NE(walker.Open(nullptr, 100), nullptr);
  ClassDesc null_reader(nullptr, /*flags=*/0);
  EXPECT_EQ(null_reader.NFields(), 0);
  EXPECT_EQ(null_reader.FieldDesc(0)[kFdTypeAt], 0);
  uint8_t record[4] = {1, 2, 3, 4};
  Qor$CLEAR(record, nullptr, 0);
  Qor$ANSITOOEMdesc(record, nullptr);
  EXPECT_EQ(record[0], 1);
  Qor$CLEAR(nullptr, ListQueueDescriptor().data(), 0);  // no record: no-op
}

TEST(MalformedDescriptor, EveryTruncationIsRefused) {
  std::vector<uint8_t> full = SampleDescriptor();
  // Each prefix is tried twice. First the stored total still claims the full length, so the
  // readers that trust it are skipped. Then the total is shrunk to the cut size, so those readers
  // parse the short bytes too.
  for (size_t size = 0; size < full.size(); ++size) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + size);
    ExpectRefused(cut, "cut, total length untouched");
    // The total length lives in the header, so it can only be rewritten once the cut still holds
    // the whole header.
    if (size >= kDescHeaderSize) {
      StoreU32(&cut[kDescTotalLengthAt], static_cast<uint32_t>(size));
      ExpectRefused(cut, "cut, total length adjusted");
    }
  }
}

TEST(MalformedDescriptor, LyingLengthsAndAbsurdCountsAreRefused) {
  using Mutation = std::function<void(std::vector<uint8_t>&)>;
  // Offsets come from an untouched sample. Each case then damages a fresh copy, so every mutation
  // is tested on its own.
  const std::vector<size_t> at = EntryStarts(SampleDescriptor());
  const size_t id = at[0], group = at[1], a = at[2], c = at[4];
  const struct {
    Mutation mutate;
    const char* why;
  } kCases[] = {
      {[](auto& d) {
         // The total is raised to match the appended byte, so only the stray byte after the last
         // field makes the descriptor wrong.
         d.push_back(0);
         StoreU32(&d[10], d.size());
       },
       "byte left over after the last field"},
      {[](auto& d) { StoreU32(&d[10], 13); }, "total below the header"},
      {[](auto& d) { StoreU32(&d[10], 0xFFFFFFFF); }, "total beyond the bytes"},
      {[](auto& d) { StoreU32(&d[6], 0xFFFFFFFF); }, "absurd field count"},
      {[](auto& d) { StoreU32(&d[6], 4); }, "one field fewer than stored"},
      {[](auto& d) { d[1] = 0x80; }, "unknown header flag"},
      {[](auto& d) { StoreU32(&d[2], 19); }, "record smaller than its fields"},
      {[=](auto& d) { StoreU32(&d[id + 4], LoadU32(&d[id + 4]) + 1); },
       "entry longer than it is"},
      {[=](auto& d) { StoreU32(&d[id + 4], LoadU32(&d[id + 4]) - 1); },
       "entry shorter than its texts"},
      {[=](auto& d) { StoreU32(&d[id + 4], 0xFFFFFFF0); }, "absurd entry"},
      {[=](auto& d) { d[id + 1] = 7; }, "unknown entry form"},
      {[=](auto& d) { d[id + 2] = 0; }, "level 0"},
      {[=](auto& d) { d[id + 2] = 2; }, "first field one level too deep"},
      {[=](auto& d) { d[c + 2] = 3; }, "level deepens after a non-group"},
      {[=](auto& d) { d[id + 21] = 22; }, "22 dimensions"},
      {[=](auto& d) { StoreU32(&d[group + 22], 0); }, "dimension 0"},
      {[=](auto& d) { StoreU32(&d[group + 16], 3); }, "group count too big"},
      {[=](auto& d) { StoreU32(&d[group + 16], 1); }, "group count too small"},
      {[=](auto& d) { StoreU32(&d[group + 16], 0xFFFFFFFF); }, "absurd group count"},
      {[=](auto& d) { StoreU32(&d[id + 16], 1); }, "count on a non-group"},
      {[=](auto& d) { StoreU32(&d[a + 8], 0); }, "member before its group"},
      {[=](auto& d) { StoreU32(&d[a + 12], 6); }, "member beyond its group"},
      {[=](auto& d) { StoreU32(&d[c + 8], 0xFFFFFFFE); }, "offset beyond the record"},
      {[=](auto& d) { StoreU32(&d[id + 12], 0xFFFFFFFF); }, "element beyond the record"},
      {[=](auto& d) { d.back() = 'x'; }, "last text not terminated"},
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> bytes = SampleDescriptor();
    c.mutate(bytes);
    ExpectRefused(bytes, c.why);
  }
}

TEST(MalformedDescriptor, ShortFormMustEndWhereItSays) {
  std::vector<uint8_t> bytes = ListQueueDescriptor();
  // Byte 16 is moved one below and then one above its stored 0x21, each time on a fresh copy.
  bytes[16] = 0x20;
  ExpectRefused(bytes, "end one byte early");
  bytes = ListQueueDescriptor();
  bytes[16] = 0x22;
  ExpectRefused(bytes, "end past the total length");
  bytes = ListQueueDescriptor();
  bytes[18] = 0;  // name ends early: bytes follow the entry
  ExpectRefused(bytes, "name shorter than the entry");
}

// Random damage is either refused or yields a descriptor that the record
// services handle within the record it describes (checked by the
// sanitizers).
TEST(MalformedDescriptor, RandomDamageNeverLeadsOutside) {
  // A new seed is drawn each run, printed, and attached to every failure, so a failing run can be
  // repeated with that seed.
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE(seed);
  std::mt19937 random(seed);
  const std::vector<uint8_t> sample = SampleDescriptor();
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = sample;
    // One to three random bytes are overwritten, and a write may happen to leave a byte unchanged.
    int flips = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < flips; ++k) {
      bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    }
    DescriptorWalker walker;
    // Refused damage is skipped. Every accepted descriptor must be usable by all the readers
    // below.
    if (walker.Open(bytes.data(), bytes.size()) != nullptr) continue;
    ++accepted;
    // Accepted descriptors that claim more than 1 MiB (1u << 20 bytes) still count but are not
    // exercised, which keeps the allocation bounded.
    if (walker.record_size() > (1u << 20)) continue;
    std::vector<uint8_t> record(walker.record_size());
    // The record is exactly as large as the walker says, so a write past the described record
    // shows under the sanitizers.
    Qor$CLEAR(record.data(), bytes.data(), 1);
    Qor$OEMTOANSIdesc(record.data(), bytes.data());
    ClassDesc reader(bytes.data(), /*flags=*/0);
    // For every descriptor the walker accepts, ClassDesc must report the same number of fields.
    EXPECT_EQ(reader.NFields(), static_cast<int>(walker.field_count()));
  }
  std::printf("%d of 3000 damaged descriptors were still well formed\n", accepted);
}

}  // namespace

}  // namespace q9dos
