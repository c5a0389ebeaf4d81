/*
 * Tests FieldElementProblem, which returns "" when an element's bytes decode as its type and
 * otherwise a message naming what is wrong. Bytes turns hex into element bytes through the "hex:"
 * parser, and ProblemOf also checks the hex is exactly the element size. Settings can allow NaN
 * and infinities and give a code page for bytes above 0x7F.
 */
#include "layout/guess/field_problem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/base/hex_text.h"
#include "layout/text/text_encoding.h"
#include "runtime/records/field_types.h"
#include "tests/layout/descriptor_fields.h"

namespace q9dos {

namespace {

std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> bytes(hex.size() / 2);
  EXPECT_EQ(ParseHexValue("hex:" + hex, bytes.size(), bytes.data()), "");
  return bytes;
}

std::string ProblemOf(const DescriptorField& field, const std::string& hex,
                      const FieldCheckSettings& settings = {}) {
  const std::vector<uint8_t> bytes = Bytes(hex);
  EXPECT_EQ(bytes.size(), field.elem_size) << hex;
  return FieldElementProblem(field, bytes.data(), settings);
}

// Each row: the bytes of a field and the problem found ("" for a value).
TEST(FieldProblem, NamesWhatKeepsAValueFromDecoding) {
  // A 3-byte packed field of 5 digits holds five digit nibbles and a sign, C or F; with 4 digits
  // the first nibble is spare and must be 0, and three blanks end in sign nibble 0. An lstring's
  // first byte is its length, leaving 3 characters in 4 bytes; long and binary take any bytes.
  const struct {
    DescriptorField field;
    const char* hex;
    const char* problem;
  } kCases[] = {
      {FieldOf(kTypePackedDecimal, 3, 5), "12345c", ""},
      {FieldOf(kTypePackedDecimal, 3, 5), "12345f", ""},
      {FieldOf(kTypePackedDecimal, 3, 5), "1a345c",
       "nibble 0xA at digit 2 is not a digit"},
      {FieldOf(kTypePackedDecimal, 3, 5), "123453", "sign nibble 0x3 is not a sign"},
      {FieldOf(kTypePackedDecimal, 3, 4), "11234c", "spare leading nibble is 0x1, not 0"},
      {FieldOf(kTypePackedDecimal, 3, 5), "202020", "sign nibble 0x0 is not a sign"},
      {FieldOf(kTypeUnpackedDecimal, 4, 4), "30313233", ""},
      {FieldOf(kTypeUnpackedDecimal, 4, 4), "20202020", "all blanks, no digits"},
      {FieldOf(kTypeUnpackedDecimal, 4, 4), "3031ff33",
       "byte 0xFF at offset 2 is not a digit"},
      {FieldOf(kTypeReal4, 4), "0000803f", ""},
      {FieldOf(kTypeReal4, 4), "0000c07f", "NaN"},
      {FieldOf(kTypeReal8, 8), "000000000000f0ff", "-infinity"},
      {FieldOf(kTypeString, 4), "41422020", ""},
      {FieldOf(kTypeString, 4), "41070000", "control byte 0x07 at offset 1"},
      {FieldOf(kTypeString, 4), "41e92020",
       "byte 0xE9 at offset 1 is not ASCII (see --encoding)"},
      {FieldOf(kTypeString, 4), "6865783a", ""},  // the text "hex:" is a value
      {FieldOf(kTypeZString, 4), "41420000", ""},
      {FieldOf(kTypeZString, 4), "41424344", "no terminating zero"},
      {FieldOf(kTypeZString, 4), "41004300",
       "byte 0x43 at offset 2 after the terminating zero is not 0"},
      {FieldOf(kTypeLString, 4), "02414200", ""},
      {FieldOf(kTypeLString, 4), "04414243",
       "length byte 4 is beyond the field's 3 characters"},
      {FieldOf(kTypeLString, 4), "01414200",
       "byte 0x42 at offset 2 after the text is not 0"},
      {FieldOf(kTypeLong, 4), "20202020", ""},
      {FieldOf(kTypeBinary, 2), "ff00", ""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ProblemOf(c.field, c.hex), c.problem)
        << c.hex << " as type " << int(c.field.type);
}

TEST(FieldProblem, NonFiniteRealsPassWhenAllowed) {
  FieldCheckSettings settings;
  // Without this, NaN and infinities are reported as problems.
  settings.allow_nonfinite = true;
  EXPECT_EQ(ProblemOf(FieldOf(kTypeReal4, 4), "0000c07f", settings), "");
  EXPECT_EQ(ProblemOf(FieldOf(kTypeReal8, 8), "000000000000f0ff", settings), "");
}

TEST(FieldProblem, TextBeyondAsciiIsCheckedAgainstTheCodePage) {
  const TextEncoding latin1("latin1");
  FieldCheckSettings settings;
  // With a code page set, bytes above 0x7F are judged by it instead of being refused as not ASCII.
  settings.encoding = &latin1;
  EXPECT_EQ(ProblemOf(FieldOf(kTypeString, 4), "41e92020", settings), "");
  // Latin-1 gives 0x80..0x9F to the C1 control codes.
  EXPECT_EQ(ProblemOf(FieldOf(kTypeString, 4), "41852020", settings),
            "text holds a control character");
  // Bytes below 0x20 are still reported by byte and offset, as without an encoding.
  EXPECT_EQ(ProblemOf(FieldOf(kTypeString, 4), "41072020", settings),
            "control byte 0x07 at offset 1");
}

}  // namespace

}  // namespace q9dos
