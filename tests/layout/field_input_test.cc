/*
 * Tests WriteFieldInput, which puts an integer, real, text or raw-bytes FieldInput into one field
 * element, and RowCodec, which maps column names to layout columns and writes rows. Written fills
 * the element with 0xEE first, so each case can check either the hex written or that a refusal
 * left the element untouched. A second test requires a number written directly to give the same
 * bytes, or a refusal, as its text form does. The RowCodec tests check name lookup errors and a
 * small record written column by column.
 */
#include "layout/codec/field_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "layout/base/hex_text.h"
#include "layout/base/record_error.h"
#include "layout/codec/field_codec.h"
#include "layout/codec/field_value.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/row_codec.h"
#include "runtime/records/field_types.h"
#include "tests/layout/descriptor_fields.h"

namespace q9dos {

namespace {

// Writes into an element that starts as 0xEE bytes; the hex of the element
// afterwards, or "refused: why" when the write was refused, which must leave
// the element as it was.
std::string Written(const DescriptorField& field, const FieldInput& value) {
  // 0xEE marks unwritten bytes, so any byte a refused write changed shows up.
  std::vector<uint8_t> element(field.elem_size, 0xEE);
  const std::string why = WriteFieldInput(field, value, element.data());
  if (why.empty()) return HexDigits(element.data(), element.size());
  for (uint8_t b : element)
    if (b != 0xEE) return "refused, and the element changed: " + why;
  return "refused: " + why;
}

TEST(FieldInput, EachKindGoesIntoEachFieldAsItsOwnFormWould) {
  // Three raw bytes with an embedded zero need the explicit length.
  const std::string kBlob = std::string("\x00\xff\x41", 3);
  // Worked packed cases: 1234 into (9,2) becomes digits 000123400 and sign nibble c, five bytes;
  // "-0.05" gives 000000005 with sign d. Numbers into a string go in as their text, blank-padded,
  // and "hex:" text or Bytes copy raw bytes, which a long refuses.
  const struct {
    DescriptorField field;
    FieldInput value;
    const char* expected;  // hex, or the start of a refusal
  } kCases[] = {
      {FieldOf(kTypeUShort, 2), FieldInput::Integer(65535), "ffff"},
      {FieldOf(kTypeUShort, 2), FieldInput::Integer(65536),
       "refused: \"65536\" is outside 0..65535"},
      {FieldOf(kTypeShort, 2), FieldInput::Real(-2.0), "feff"},
      {FieldOf(kTypeLong, 4), FieldInput::Real(2.5),
       "refused: \"2.5\" is not an integer"},
      {FieldOf(kTypePackedDecimal, 5, 9, 2), FieldInput::Integer(1234), "000123400c"},
      {FieldOf(kTypePackedDecimal, 5, 9, 2), FieldInput::Real(1234.56), "000123456c"},
      {FieldOf(kTypePackedDecimal, 5, 9, 2), FieldInput::Real(0.1 + 0.2),
       "refused: \"0.30000000000000004\" has more than 2 decimal places"},
      {FieldOf(kTypePackedDecimal, 5, 9, 2), FieldInput::Text("-0.05"), "000000005d"},
      {FieldOf(kTypePackedDecimal, 2, 3, 0), FieldInput::Integer(1000), "refused: "},
      {FieldOf(kTypeUnpackedDecimal, 5, 5, 3), FieldInput::Real(12.034), "3132303334"},
      {FieldOf(kTypeReal4, 4), FieldInput::Real(0.1), "cdcccc3d"},
      {FieldOf(kTypeReal4, 4), FieldInput::Real(1e39), "refused: \"1e+39\" is too large"},
      {FieldOf(kTypeReal8, 8), FieldInput::Integer(3), "0000000000000840"},
      {FieldOf(kTypeString, 6), FieldInput::Text("Ann"), "416e6e202020"},
      {FieldOf(kTypeString, 6), FieldInput::Integer(42), "343220202020"},
      {FieldOf(kTypeString, 6), FieldInput::Real(2.5), "322e35202020"},
      {FieldOf(kTypeString, 2), FieldInput::Text("Ann"),
       "refused: \"Ann\" is longer than 2"},
      {FieldOf(kTypeString, 8), FieldInput::Text("Ren\xc3\xa9"),
       "refused: text with a character"},
      {FieldOf(kTypeZString, 5), FieldInput::Text("Ann"), "416e6e0000"},
      {FieldOf(kTypeZString, 4), FieldInput::Text("Anne"), "refused: "},
      {FieldOf(kTypeLString, 5), FieldInput::Text("Ann"), "03416e6e00"},
      {FieldOf(kTypeString, 3), FieldInput::Text("hex:00ff41"), "00ff41"},
      {FieldOf(kTypeString, 3), FieldInput::Bytes(kBlob.data(), kBlob.size()), "00ff41"},
      {FieldOf(kTypeLong, 4), FieldInput::Bytes(kBlob.data(), kBlob.size()), "refused: "},
  };
  for (const auto& c : kCases) {
    const std::string got = Written(c.field, c.value);
    // Prefix match: "refused: " accepts any reason, while a refusal that changed the element
    // starts "refused, and" and fails every case.
    EXPECT_EQ(got.rfind(c.expected, 0), 0u)
        << DescribeFieldType(c.field) << ": expected " << c.expected << ", got " << got;
  }
}

// The bytes written, or "refused" whatever the reason.
std::string Outcome(const DescriptorField& field, const FieldInput& value) {
  const std::string written = Written(field, value);
  // Any refusal, even one that changed the element, becomes just "refused", so refusals compare
  // equal whatever their wording.
  return written.rfind("refused", 0) == 0 ? "refused" : written;
}

// A real as a person writes it for a number field: the fewest places,
// without an exponent, that read back as it.
std::string PointText(double real) {
  char text[64];
  // Tries 0 places, then 1, up to 19, stopping at the first text strtod reads back exactly; 2.5
  // stops at "2.5". With no match, the 19-place text is returned.
  for (int places = 0; places < 20; ++places) {
    std::snprintf(text, sizeof text, "%.*f", places, real);
    if (std::strtod(text, nullptr) == real) break;
  }
  return text;
}

// The text codec is the peer: an integer or a real goes into a number
// field exactly as its text does, or both are refused. (A real goes into a
// 4-byte real as the single nearest the double, which for a rare decimal
// is not the single nearest its text; the case table covers that field.)
TEST(FieldInput, NumbersAgreeWithTheirText) {
  // The byte and short refuse most values; the last packed field has 20 places in 16 bytes.
  const DescriptorField kFields[] = {FieldOf(kTypeByte, 1),
                                     FieldOf(kTypeShort, 2),
                                     FieldOf(kTypeULong, 4),
                                     FieldOf(kTypeReal8, 8),
                                     FieldOf(kTypePackedDecimal, 6, 11, 2),
                                     FieldOf(kTypePackedDecimal, 3, 5, 0),
                                     FieldOf(kTypeUnpackedDecimal, 7, 7, 4),
                                     FieldOf(kTypePackedDecimal, 16, 31, 20)};
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // Shifting right by 0..63 bits spreads integers over every magnitude, in both signs.
    const int64_t integer = static_cast<int64_t>(random()) >> (random() % 64);
    // The real keeps at most eight digits and divides by 10^0..10^5, giving up to five places,
    // more than some fields allow.
    const double real = static_cast<double>(integer % 100000000) /
                        std::pow(10.0, static_cast<int>(random() % 6));
    for (const DescriptorField& field : kFields) {
      EXPECT_EQ(Outcome(field, FieldInput::Integer(integer)),
                Outcome(field, FieldInput::Text(std::to_string(integer))))
          << DescribeFieldType(field) << " " << integer;
      EXPECT_EQ(Outcome(field, FieldInput::Real(real)),
                Outcome(field, FieldInput::Text(PointText(real))))
          << DescribeFieldType(field) << " " << PointText(real);
    }
  }
}

RecordLayout LayoutOf(const char* text) {
  // A parse error fails the test, but a layout is still built from the descriptor returned.
  const ParsedLayout parsed = ParseLayout(text, "test");
  EXPECT_EQ(parsed.error, "");
  return RecordLayout(parsed.descriptor);
}

TEST(RowCodec, RefusesNamesARowCannotWrite) {
  // KEY overlays ID at 0, so the columns are ID 0, KEY 1, NAME.FIRST 2, QTY 3.
  const RecordLayout layout = LayoutOf(
      "ID long\nKEY string(4) at 0\ngroup NAME\n  FIRST string(8)\nend\nQTY ushort\n");
  const RowCodec codec(layout);
  // Names match regardless of case and with _ for the group dot, and indexes come back in the
  // order given.
  EXPECT_EQ(codec.ColumnsOf({"qty", "NAME_FIRST", "ID"}, "rows.csv:1"),
            (std::vector<size_t>{3, 2, 0}));
  const struct {
    std::vector<std::string> names;
    const char* message;
  } kCases[] = {
      {{"ID", "PRICE"},
       "rows.csv:1: \"PRICE\" is not a field of the layout (its fields: ID, "
       "NAME.FIRST, QTY)"},
      {{"KEY"}, "rows.csv:1: field KEY lies over another field; give that field instead"},
      {{"ID", "id"}, "rows.csv:1: field ID given twice"},
  };
  // Each bad list must throw a RecordError with exactly that message and host error 13.
  for (const auto& c : kCases) {
    try {
      codec.ColumnsOf(c.names, "rows.csv:1");
      ADD_FAILURE() << c.message;
    } catch (const RecordError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.HostError(), 13);
    }
  }
}

TEST(RowCodec, WritesValuesAndPutsBackClearedOnes) {
  const RecordLayout layout = LayoutOf("ID long\nNAME string(4)\nQTY ushort\n");
  const RowCodec codec(layout);
  // Ten bytes: long, string(4), ushort, all 0xEE to start.
  std::vector<uint8_t> record(layout.RecordSize(), 0xEE);
  EXPECT_EQ(codec.Write(0, FieldInput::Integer(7), record.data()), "");
  EXPECT_EQ(codec.Write(1, FieldInput::Text("Al"), record.data()), "");
  codec.WriteCleared(2, record.data());
  // 07000000 is ID 7 low byte first, 416c2020 is "Al" with two blanks, and 0000 is what
  // WriteCleared put into QTY.
  EXPECT_EQ(HexDigits(record.data(), record.size()), "07000000416c20200000");
  const std::string why = codec.Write(2, FieldInput::Integer(-1), record.data());
  // The refusal is prefixed with the given place and the field's type name in upper case.
  EXPECT_EQ(codec.Refusal("column QTY", 2, why),
            "column QTY (USHORT): \"-1\" is outside 0..65535");
}

}  // namespace

}  // namespace q9dos
