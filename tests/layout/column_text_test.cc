/*
 * Checks that ColumnText, the per-column text writer, gives exactly the text that
 * RecordLayout::Decode gives, and reports a JSON number exactly when IsJsonNumber would. It also
 * checks that AppendShortestReal matches the codec's text for reals. One ColumnText is built per
 * column of a layout that holds every field type. Records are then filled with random or likely
 * bytes, and some are overwritten through Encode with good values. Each column is compared with
 * both paths. Seeds come from std::random_device and go into every failure message, so a failing
 * run can be repeated.
 */
#include "layout/codec/column_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "layout/codec/field_codec.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "layout/text/text_encoding.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// A field of every type the codec tells apart, overlays and arrays among them.
constexpr const char* kEveryType =
    "I1 byte\nI2 short\nU2 ushort\nI4 long\nU4 ulong\n"
    "D date\nT time\nDC date(day1=1800-12-28)\nTC time(unit=0.01s)\n"
    "R4 real4 [3]\nR8 real8 [2]\n"
    "P1 packed-decimal(1)\nP7 packed-decimal(7,2)\nP31 packed-decimal(31,31)\n"
    "PU packed-decimal(9,3) unsigned\nPX packed-decimal(3,1) at 200\n"
    "Z1 unpacked-decimal(1)\nZ6 unpacked-decimal(6,2)\nZ4 unpacked-decimal(4,4)\n"
    "S string(6)\nSZ zstring(6)\nSL lstring(6)\nS1 string(1)\nSZ1 zstring(1)\n"
    "RAW bytes(3)\nBIN binary(5)\nOVER long over S\nHOST host-type-12(3)\n"
    "size 260\n";

// A parse error fails the test through EXPECT_EQ, but a layout is still built from whatever
// descriptor came back, so later checks still run and report.
RecordLayout EveryType() {
  ParsedLayout parsed = ParseLayout(kEveryType, "every.layout");
  EXPECT_EQ(parsed.error, "");
  return RecordLayout(std::move(parsed.descriptor));
}

// Bytes that make good and damaged values alike: digits, blanks, sign
// nibbles, zeros, quotes and text, or anything at all.
void FillRecord(std::mt19937& random, std::vector<uint8_t>* record) {
  static constexpr uint8_t kLikely[] = {'0',  '1',  '9',  ' ',  'A',  'z',  '"',  ',',
                                        '\\', '.',  0x00, 0x01, 0x09, 0x0C, 0x0D, 0x0F,
                                        0x12, 0x99, 0x7F, 0xE9, 0x80, 0x9D};
  // About one record in three is filled with fully random bytes. The others draw only from the
  // likely list, so damaged and good values of each type both occur often.
  const bool any = random() % 3 == 0;
  for (uint8_t& byte : *record)
    byte = any ? static_cast<uint8_t>(random()) : kLikely[random() % sizeof kLikely];
}

// Runs the given number of records through every column. It stops at the first mismatch, because
// ASSERT_EQ returns from this helper.
void ExpectSameAsDecode(const RecordLayout& layout, uint32_t seed, int records) {
  std::mt19937 random(seed);
  std::vector<ColumnText> texts;
  for (size_t c = 0; c < layout.Columns().size(); ++c) texts.emplace_back(layout, c);
  std::vector<uint8_t> record(layout.RecordSize());
  for (int n = 0; n < records; ++n) {
    FillRecord(random, &record);
    // Every fourth record gets the text n%90 plus ".5" written into each column. Encode's message
    // is not looked at, so only the fields that take that text end up holding a written value.
    if (n % 4 == 0) {  // good values written through the codec
      for (size_t c = 0; c < layout.Columns().size(); ++c)
        layout.Encode(c, std::to_string(n % 90) + ".5", record.data());
    }
    for (size_t c = 0; c < layout.Columns().size(); ++c) {
      const std::string want = layout.Decode(c, record.data());
      // Starting from a non-empty string proves that Append adds to the end of what is there
      // rather than replacing it.
      std::string got = "prefix";
      const bool number = texts[c].Append(record.data(), &got);
      ASSERT_EQ(got, "prefix" + want)
          << layout.Columns()[c].name << " of record " << n << ", seed " << seed;
      // Append's return value must agree with IsJsonNumber judged on Decode's text for the same
      // bytes.
      ASSERT_EQ(number, IsJsonNumber(layout.Columns()[c].field, want))
          << layout.Columns()[c].name << " " << want;
    }
  }
}

TEST(ColumnText, GivesDecodesTextForEveryTypeGoodOrDamaged) {
  const uint32_t seed = std::random_device()();
  ExpectSameAsDecode(EveryType(), seed, 8000);
}

TEST(ColumnText, GivesDecodesTextInACodePage) {
  RecordLayout layout = EveryType();
  // With code page 1252 set, string bytes above ASCII go through the encoding on both paths, and
  // the two must still agree.
  layout.SetTextEncoding(std::make_shared<const TextEncoding>("1252"));
  ExpectSameAsDecode(layout, std::random_device()(), 5000);
}

std::string Shortest(double value, bool single) {
  std::string text;
  AppendShortestReal(value, single, &text);
  return text;
}

// The reference is the codec's text of the same bits.
std::string Decoded(const void* bits, uint32_t size) {
  // Only type and elem_size are set. The rest stay zero, which is enough for DecodeElement to
  // treat the bytes as one real of that width.
  DescriptorField field{};
  field.type = size == 4 ? kTypeReal4 : kTypeReal8;
  field.elem_size = size;
  return DecodeElement(field, static_cast<const uint8_t*>(bits));
}

TEST(ColumnText, WritesRealsInTheCodecsShortestForm) {
  // 1.26217745e-29: its shortest form as a single, 1.2621775e-29, does
  // not read back through a double.
  std::vector<float> singles = {
      1.26217745e-29f, 0.0f,  -0.0f,  1.0f,     100.0f,    120.0f,
      123.0f,          0.1f,  1e-4f,  1.5e-5f,  1e7f,      1.25e8f,
      16777216.0f,     3e38f, 1e-45f, -2.5e20f, 0.3f,      1e-38f,
      65504.0f,        1e15f, 9.5f,   99999.0f, 1234567.0f};
  std::vector<double> doubles = {0.0, -0.0, 1.0, 100.0, 0.1, 1e22, 1e-300, 5e-324,
                                 1.7976931348623157e308, 1e15, 123456789012345678.0,
                                 // from_chars on x87 reads its 16 digits one
                                 // unit off, which asked for 17
                                 -1.084032589579438e+34, 0.000123, 2.5e-5};
  const uint32_t seed = std::random_device()();
  std::mt19937_64 random(seed);
  // Random bit patterns reach subnormals, infinities and extreme exponents. NaNs are skipped, so
  // the check covers every other class of value.
  for (int i = 0; i < 300000; ++i) {
    const uint32_t bits = static_cast<uint32_t>(random());
    float single;
    memcpy(&single, &bits, 4);
    if (!std::isnan(single)) singles.push_back(single);
  }
  for (int i = 0; i < 30000; ++i) {
    const uint64_t bits = random();
    double value;
    memcpy(&value, &bits, 8);
    if (!std::isnan(value)) doubles.push_back(value);
  }
  // Multiples of ten from 10 to 19990 exercise trailing zeros, where a shortest form may switch to
  // exponent notation.
  for (int i = 1; i < 2000; ++i) singles.push_back(static_cast<float>(i) * 10.0f);
  for (float single : singles)
    ASSERT_EQ(Shortest(single, /*single=*/true), Decoded(&single, 4))
        << single << ", seed " << seed;
  for (double value : doubles)
    ASSERT_EQ(Shortest(value, /*single=*/false), Decoded(&value, 8))
        << value << ", seed " << seed;
}

}  // namespace

}  // namespace q9dos
