#include "layout/field_guess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "layout/decimal_text.h"
#include "layout/record_length_guess.h"

namespace {

// Records of `length` bytes (at least 34): a rising ulong ID, a name
// padded with blanks, a packed decimal amount, a zero-terminated code, a
// small ushort count, then blanks.
std::vector<uint8_t> Records(uint32_t length, size_t count, uint32_t seed = 1) {
  static const char* kNames[] = {"Ann", "Bo", "Carla", "Dmitri", "Eve", "Fatima", "Gus"};
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(length * count, ' ');
  for (size_t r = 0; r < count; ++r) {
    uint8_t* record = &bytes[r * length];
    const uint32_t id = 100000 + static_cast<uint32_t>(r);
    std::memcpy(record, &id, 4);
    const char* name = kNames[random() % 7];
    std::memcpy(record + 4, name, std::strlen(name));  // 4..15 blank-padded
    EncodePackedUnits(static_cast<int64_t>(random() % 2000000) - 1000000, {9, 2}, 5,
                      record + 16);                       // 16..20
    std::memset(record + 21, 0, 8);                       // 21..28 zstring(8)
    for (int k = 0; k < 1 + static_cast<int>(random() % 6); ++k)
      record[21 + k] = static_cast<uint8_t>('A' + random() % 26);
    const uint16_t count16 = static_cast<uint16_t>(random() % 700);
    std::memcpy(record + 29, &count16, 2);                // 29..30
  }
  return bytes;
}

TEST(RecordLengthGuess, FindsTheLengthOfStructuredRecords) {
  for (uint32_t length : {34u, 35u, 64u, 150u, 333u, 1000u}) {
    const std::vector<uint8_t> bytes = Records(length, 200);
    const RecordLengthGuess guess = GuessRecordLength(bytes.data(), bytes.size(), bytes.size());
    EXPECT_EQ(guess.length, length);
    EXPECT_GT(guess.confidence, 0.5) << length;
  }
}

TEST(RecordLengthGuess, FindsNoStructureInUniformOrRandomBytes) {
  std::mt19937 random(3);
  std::vector<uint8_t> noise(50000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> zeros(50000, 0), same(50000, 'x'), few(5, 'a');
  for (std::vector<uint8_t>* bytes : {&noise, &zeros, &same, &few})
    EXPECT_EQ(GuessRecordLength(bytes->data(), bytes->size(), bytes->size()).length, 0u)
        << bytes->size();
}

TEST(FieldGuess, FindsTypesAndBoundariesAroundPinnedFields) {
  const uint32_t length = 40;
  const std::vector<uint8_t> bytes = Records(length, 300);
  const std::vector<GuessedField> fields = GuessFields(bytes.data(), 300, length, {});
  std::string found;
  uint32_t covered = 0;
  for (const GuessedField& f : fields) {
    found += std::to_string(f.offset) + ":" + f.type + " ";
    EXPECT_EQ(f.offset, covered) << found;
    covered += f.size * f.elements;
  }
  EXPECT_EQ(covered, length);
  EXPECT_EQ(found.substr(0, found.find(" 31:")),
            "0:ulong 4:string(12) 16:packed-decimal(9) 21:zstring(8) 29:ushort")
      << found;

  GuessedField pin;
  pin.name = "CODE";
  pin.type = "string(8)";
  pin.offset = 21;
  pin.size = 8;
  pin.pinned = true;
  const std::vector<GuessedField> pinned = GuessFields(bytes.data(), 300, length, {pin});
  bool kept = false;
  for (const GuessedField& f : pinned) kept |= f.name == "CODE" && f.offset == 21 && f.size == 8;
  EXPECT_TRUE(kept);
}

}  // namespace
