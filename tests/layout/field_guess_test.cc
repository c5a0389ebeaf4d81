/*
 * Tests the record-length and field guessers on seeded synthetic records, so every run sees the
 * same bytes. Records builds fixed-length records with one field of each common kind at fixed
 * offsets. The length guesser must recover each length and must report 0 for buffers with no
 * repeating structure. The field guesser must return fields that cover the record from offset 0
 * with no gaps and must keep a pinned field. Through FieldList, it must also begin with the
 * expected "offset:type" list for hand-built records whose fields differ only in how their values
 * vary.
 */
#include "layout/guess/field_guess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "layout/guess/record_length_guess.h"
#include "layout/text/decimal_text.h"

namespace q9dos {

namespace {

// Records of `length` bytes (at least 34): a rising ulong ID, a name
// padded with blanks, a packed decimal amount, a zero-terminated code, a
// small ushort count, then blanks.
std::vector<uint8_t> Records(uint32_t length, size_t count, uint32_t seed = 1) {
  // Names are at most six characters, so bytes 10..15 of the 12-byte name field stay blank in
  // every record.
  static const char* kNames[] = {"Ann", "Bo", "Carla", "Dmitri", "Eve", "Fatima", "Gus"};
  std::mt19937 random(seed);
  // Every byte starts as a blank, so name padding and bytes 31 to the end of each record need no
  // further writes.
  std::vector<uint8_t> bytes(length * count, ' ');
  for (size_t r = 0; r < count; ++r) {
    uint8_t* record = &bytes[r * length];
    // IDs rise by one per record from 100000, copied in host byte order.
    const uint32_t id = 100000 + static_cast<uint32_t>(r);
    std::memcpy(record, &id, 4);
    const char* name = kNames[random() % 7];
    std::memcpy(record + 4, name, std::strlen(name));  // 4..15 blank-padded
    // Amounts are drawn from -1000000..999999 and fill bytes 16..20, which the field guess must
    // read as packed-decimal(9,2).
    EncodePackedUnits(static_cast<int64_t>(random() % 2000000) - 1000000, {9, 2}, 5,
                      record + 16);  // 16..20
    std::memset(record + 21, 0, 8);  // 21..28 zstring(8)
    // The bound is drawn afresh on each pass, but k=0 always runs and k never reaches 6, so 1 to 6
    // letters land in 21..26 and bytes 27..28 stay zero in every record.
    for (int k = 0; k < 1 + static_cast<int>(random() % 6); ++k)
      record[21 + k] = static_cast<uint8_t>('A' + random() % 26);
    // Counts stay below 700, so the ushort's high byte is only 0, 1 or 2.
    const uint16_t count16 = static_cast<uint16_t>(random() % 700);
    std::memcpy(record + 29, &count16, 2);  // 29..30
  }
  return bytes;
}

TEST(RecordLengthGuess, FindsTheLengthOfStructuredRecords) {
  // 34 is the smallest length Records allows and 35 an odd one; longer lengths add longer runs of
  // trailing blanks.
  for (uint32_t length : {34u, 35u, 64u, 150u, 333u, 1000u}) {
    const std::vector<uint8_t> bytes = Records(length, 200);
    const RecordLengthGuess guess =
        GuessRecordLength(bytes.data(), bytes.size(), bytes.size());
    EXPECT_EQ(guess.length, length);
    EXPECT_GT(guess.confidence, 0.5) << length;
  }
}

// None of these has record structure: random bytes, one repeated byte, or only five bytes; a
// length of 0 means no length was found.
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
  // At length 40 the fields end at byte 30, leaving blanks 31..39 whose split the test does not
  // fix.
  const uint32_t length = 40;
  const std::vector<uint8_t> bytes = Records(length, 300);
  const std::vector<GuessedField> fields = GuessFields(bytes.data(), 300, length, {});
  std::string found;
  uint32_t covered = 0;
  for (const GuessedField& f : fields) {
    found += std::to_string(f.offset) + ":" + f.type + " ";
    // Each offset must equal the bytes covered by all earlier fields, an array counting size times
    // elements, so fields neither overlap nor leave gaps.
    EXPECT_EQ(f.offset, covered) << found;
    covered += f.size * f.elements;
  }
  EXPECT_EQ(covered, length);
  // Only the list before the field at offset 31 is compared; if no field starts at 31, the whole
  // list is.
  EXPECT_EQ(found.substr(0, found.find(" 31:")),
            "0:ulong 4:string(12) 16:packed-decimal(9,2) 21:zstring(8) 29:ushort")
      << found;

  GuessedField pin;
  pin.name = "CODE";
  // The pin's type differs from the zstring(8) guessed at 21, yet its name, offset and size must
  // survive the guess.
  pin.type = "string(8)";
  pin.offset = 21;
  pin.size = 8;
  pin.pinned = true;
  const std::vector<GuessedField> pinned = GuessFields(bytes.data(), 300, length, {pin});
  bool kept = false;
  for (const GuessedField& f : pinned)
    kept |= f.name == "CODE" && f.offset == 21 && f.size == 8;
  EXPECT_TRUE(kept);
}

// The guessed fields as "offset:type" from the first, separated by blanks.
std::string FieldList(const std::vector<uint8_t>& bytes, uint32_t length) {
  std::string found;
  for (const GuessedField& f :
       GuessFields(bytes.data(), bytes.size() / length, length, {})) {
    found += (found.empty() ? "" : " ") + std::to_string(f.offset) + ":" + f.type;
    // An array field gets its element count in brackets, as in "0:string(8)[3]".
    if (f.elements > 1) found += "[" + std::to_string(f.elements) + "]";
  }
  return found;
}

void PutText(uint8_t* at, const std::string& text) {
  // No terminating zero is written, so the bytes after the text keep what they held.
  std::memcpy(at, text.data(), text.size());
}

// Where one field ends and the next begins though no column sets them
// apart in every record: each case writes `count` records of `length`
// bytes and names the fields the guess must begin with.
TEST(FieldGuess, FindsBoundariesFromHowRecordsVary) {
  // Valencia and Andersen fill a whole 8-byte slot, so no column is blank in every record to mark
  // where a name ends.
  static const char* kNames[] = {"Ann",      "Bo",  "Valencia", "Dmitri",
                                 "Andersen", "Eve", "Gus"};
  static const char* kStreets[] = {"Mill Lane", "Elm Avenue", "High Street",
                                   "Church Road"};
  // Each case holds a label for failure messages, the record length, a filler called once per
  // record with its index and the shared generator, and the prefix the guessed list must begin
  // with.
  struct Case {
    const char* name;
    uint32_t length;
    std::function<void(uint8_t* record, size_t r, std::mt19937& random)> fill;
    std::string fields;
  } cases[] = {
      {"names side by side, some filling their field", 24,
       [](uint8_t* record, size_t, std::mt19937& random) {
         // Three names in 8-byte slots must come back as one string(8) array of three, not as
         // three fields or one of 24.
         for (int k = 0; k < 3; ++k) PutText(record + 8 * k, kNames[random() % 7]);
       },
       "0:string(8)[3]"},
      {"a street, its inner blanks not taken for an end", 20,
       [](uint8_t* record, size_t, std::mt19937& random) {
         // A number 1..240 and a street name put blanks inside the text, which must not end the
         // field.
         PutText(record,
                 std::to_string(1 + random() % 240) + " " + kStreets[random() % 4]);
       },
       "0:string(20)"},
      {"a number of fixed width, then a street that starts with digits", 26,
       [](uint8_t* record, size_t, std::mt19937& random) {
         char digits[8];
         // Six zero-padded digits fill bytes 0..5, and the street after them also starts with
         // digits; the boundary must still fall at 6.
         std::snprintf(digits, sizeof digits, "%06u",
                       static_cast<unsigned>(random() % 1000000));
         PutText(record, digits);
         PutText(record + 6,
                 std::to_string(1 + random() % 240) + " " + kStreets[random() % 4]);
       },
       "0:unpacked-decimal(6) 6:string(20)"},
      {"a text of fixed width, then a name", 16,
       [](uint8_t* record, size_t r, std::mt19937& random) {
         // r stays below 400, so the code runs "N40000".."N40399", always six characters ending
         // where the name begins.
         PutText(record, "N" + std::to_string(40000 + r));
         PutText(record + 6, kNames[random() % 7]);
       },
       "0:string(6) 6:string(10)"},
      {"a code of fixed width, then another that starts with a letter", 14,
       [](uint8_t* record, size_t r, std::mt19937&) {
         // Both codes run "N180000".."N180399", seven characters each, so no blank separates them
         // and the second begins with the same letter.
         PutText(record, "N" + std::to_string(180000 + r));
         PutText(record + 7, "N" + std::to_string(180000 + r));
       },
       "0:string(7) 7:string(7)"},
      {"two amounts of every size in ushorts, not one ulong", 4,
       [](uint8_t* record, size_t, std::mt19937& random) {
         for (int k = 0; k < 2; ++k) {
           // exp of a uniform draw over [0, ln 65535) spreads values evenly over magnitudes, so
           // about half exceed 255, and each half must still read as its own ushort.
           const uint16_t value = static_cast<uint16_t>(std::exp(
               std::uniform_real_distribution<double>(0, std::log(65535.0))(random)));
           std::memcpy(record + 2 * k, &value, 2);
         }
       },
       "0:ushort 2:ushort"},
      {"a small count, then a packed decimal", 6,
       [](uint8_t* record, size_t, std::mt19937& random) {
         // A count of 0..3 sits directly before the packed amount at bytes 1..5.
         record[0] = static_cast<uint8_t>(random() % 4);
         EncodePackedUnits(static_cast<int64_t>(random() % 99999), {9, 2}, 5, record + 1);
       },
       "0:byte 1:packed-decimal(9,2)"},
      {"round amounts in one packed decimal", 5,
       [](uint8_t* record, size_t, std::mt19937& random) {
         static const int64_t kLimits[] = {5000, 10000, 25000, 50000, 100000};
         // Only five round values occur, written with {9, 0}, yet the expected type carries two
         // places.
         EncodePackedUnits(kLimits[random() % 5], {9, 0}, 5, record);
       },
       "0:packed-decimal(9,2)"},
      {"a short, sometimes negative, then zero bytes", 8,
       [](uint8_t* record, size_t, std::mt19937& random) {
         // Values run -100..199, so about a third are negative and the field must read as signed.
         const int16_t value =
             static_cast<int16_t>(static_cast<int>(random() % 300) - 100);
         std::memcpy(record, &value, 2);
         std::memset(record + 2, 0, 6);
       },
       "0:short"},
      {"a real8 of whole numbers, its low half zero", 8,
       [](uint8_t* record, size_t, std::mt19937& random) {
         // Whole numbers 1..5000 need at most 13 mantissa bits, so each double's low four bytes
         // are zero and must not split the field.
         const double value = static_cast<double>(1 + random() % 5000);
         std::memcpy(record, &value, 8);
       },
       "0:real8"},
      {"zero-terminated text, then a real4 whose low byte is zero", 12,
       [](uint8_t* record, size_t, std::mt19937& random) {
         // Zeroing first makes the terminator and padding zeros; only Ann and Bo, the first two
         // names, are drawn.
         std::memset(record, 0, 8);
         PutText(record, kNames[random() % 2]);
         // Quarters up to 125 need few mantissa bits, which leaves the float's lowest byte zero.
         const float value = static_cast<float>(1 + random() % 500) / 4;
         std::memcpy(record + 8, &value, 4);
       },
       "0:zstring(8) 8:real4"},
      {"amounts with sign nibble F: two places, unsigned", 5,
       [](uint8_t* record, size_t, std::mt19937& random) {
         EncodePackedUnits(static_cast<int64_t>(random() % 99999), {9, 2}, 5, record);
         // OR-ing 0x0F into the last byte sets its low nibble, the sign nibble, to F.
         record[4] |= 0x0F;
       },
       "0:packed-decimal(9,2) unsigned"},
      {"record numbers in a packed decimal: no places", 4,
       [](uint8_t* record, size_t r, std::mt19937&) {
         // Record numbers 1000..1399 rise by one per record in four bytes with no places.
         EncodePackedUnits(static_cast<int64_t>(1000 + r), {7, 0}, 4, record);
       },
       "0:packed-decimal(7)"},
      {"a YYYYMMDD date before twelve monthly counts", 52,
       [](uint8_t* record, size_t, std::mt19937& random) {
         // Values of the form YYYYMMDD from years 2000..2025 and days 1..28 precede twelve counts
         // below 700; the date must stay its own ulong and not join the array.
         const uint32_t date = (2000 + random() % 26) * 10000 +
                               (1 + random() % 12) * 100 + 1 + random() % 28;
         std::memcpy(record, &date, 4);
         for (int m = 0; m < 12; ++m) {
           const uint32_t count = random() % 700;
           std::memcpy(record + 4 + 4 * m, &count, 4);
         }
       },
       "0:ulong 4:ulong[12]"},
      {"zero-terminated names over longer earlier ones", 20,
       [](uint8_t* record, size_t, std::mt19937& random) {
         std::memset(record, 0, 16);
         // One record in three first gets a 14-character name, then a shorter name and its zero
         // overwrite the start, leaving letters after the terminator.
         if (random() % 3 == 0) PutText(record, "Christopherson");
         const std::string name = kNames[random() % 7];
         PutText(record, name);
         record[name.size()] = 0;
         // Four digits fill 16..19 with no blank before them.
         PutText(record + 16, std::to_string(1000 + random() % 9000));
       },
       "0:zstring(16) 16:unpacked-decimal(4)"},
      {"a city with an earlier value's end after its blanks, then a code", 26,
       [](uint8_t* record, size_t r, std::mt19937& random) {
         PutText(record, kNames[random() % 7]);
         // One record in four gets text at 12..15 after the name's blanks, so the field must not
         // end at those blanks.
         if (random() % 4 == 0) PutText(record + 12, "rdam");
         PutText(record + 20, "N" + std::to_string(40000 + r));
       },
       "0:string(20) 20:string(6)"},
      {"a post code of digits, padded with blanks", 10,
       [](uint8_t* record, size_t, std::mt19937& random) {
         // Four digits and five blanks make 0..8 text rather than a number, and byte 9 holds 0..2.
         PutText(record, std::to_string(1000 + random() % 9000));
         record[9] = static_cast<uint8_t>(random() % 3);
       },
       "0:string(9) 9:byte"},
      {"amounts in nine ASCII digits: two places", 9,
       [](uint8_t* record, size_t, std::mt19937& random) {
         char digits[12];
         // "%09u" pads 0..1999999 with leading zeros to nine digits.
         std::snprintf(digits, sizeof digits, "%09u",
                       static_cast<unsigned>(random() % 2000000));
         PutText(record, digits);
       },
       "0:unpacked-decimal(9,2)"},
  };
  for (const Case& c : cases) {
    // Each case restarts at seed 7, so its records do not depend on the cases before it.
    std::mt19937 random(7);
    // Bytes a filler does not write stay blanks.
    std::vector<uint8_t> bytes(c.length * 400, ' ');
    for (size_t r = 0; r < 400; ++r) c.fill(&bytes[r * c.length], r, random);
    const std::string found = FieldList(bytes, c.length);
    // Only the prefix the case names is compared, so later fields may be split any way.
    EXPECT_EQ(found.substr(0, c.fields.size()), c.fields) << c.name << ": " << found;
  }
}

}  // namespace

}  // namespace q9dos
