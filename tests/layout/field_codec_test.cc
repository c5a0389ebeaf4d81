/*
 * Checks the codec for single elements. Each test builds a bare descriptor with FieldOf and then
 * decodes stored bytes to text, encodes text back to bytes, or does both. The tables show that
 * every interpreted type round-trips, that bytes a type cannot show come out as hex and go back in
 * as the same bytes, and that bad values are refused with a stated reason. Further tests cover the
 * forms of decimal text that are accepted, packed sign nibbles, the JSON-number decision and type
 * descriptions. A second namespace checks that encoding packed decimals from an integer count of
 * units agrees with encoding from text.
 */
#include "layout/codec/field_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layout/base/hex_text.h"
#include "layout/text/decimal_text.h"
#include "runtime/records/field_types.h"
#include "tests/layout/descriptor_fields.h"

namespace q9dos {

namespace {

// ParseHexValue expects the "hex:" prefix and a byte count, so the digits are wrapped. The helper
// makes one byte for each two digits, and a parse failure is reported.
std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> bytes(hex.size() / 2);
  EXPECT_EQ(ParseHexValue("hex:" + hex, bytes.size(), bytes.data()), "");
  return bytes;
}

// Each row: the bytes decode to the text, and the text encodes to the bytes.
TEST(FieldCodec, DecodesAndEncodesEveryInterpretedType) {
  // Integers are stored low byte first. For example, "feffffff" is -2 and "0080" is -32768. A
  // packed field of 5 bytes with 9 digits and 2 decimals holds "000123456c" as 1234.56, where the
  // last nibble c marks it positive and d marks it negative.
  const struct {
    DescriptorField field;
    const char* hex;
    const char* text;
  } kCases[] = {
      {FieldOf(kTypeByte, 1), "ff", "255"},
      {FieldOf(kTypeShort, 2), "0080", "-32768"},
      {FieldOf(kTypeUShort, 2), "ffff", "65535"},
      {FieldOf(kTypeLong, 4), "feffffff", "-2"},
      {FieldOf(kTypeULong, 4), "ffffffff", "4294967295"},
      {FieldOf(kTypeDate, 4), "10270000", "10000"},
      {FieldOf(kTypeTime, 4), "ffffff7f", "2147483647"},
      {FieldOf(kTypeReal4, 4), "cdcccc3d", "0.1"},
      {FieldOf(kTypeReal8, 8), "9a9999999999b93f", "0.1"},
      {FieldOf(kTypeReal8, 8), "0000000000000080", "-0"},
      {FieldOf(kTypeReal8, 8), "000000000000f0ff", "-inf"},
      {FieldOf(kTypeReal8, 8), "0100000000000000", "5e-324"},
      {FieldOf(kTypeReal4, 4), "ffff7f7f", "3.4028235e+38"},
      {FieldOf(kTypePackedDecimal, 5, 9, 2), "000123456c", "1234.56"},
      {FieldOf(kTypePackedDecimal, 5, 9, 2), "000000005d", "-0.05"},
      {FieldOf(kTypePackedDecimal, 3, 4, 0), "01234c", "1234"},
      {FieldOf(kTypeUnpackedDecimal, 5, 5, 3), "3132303334", "12.034"},
      {FieldOf(kTypeString, 6), "416e6e202020", "Ann"},
      {FieldOf(kTypeString, 3), "202020", ""},
      {FieldOf(kTypeString, 4), "20416e6e", " Ann"},
      {FieldOf(kTypeZString, 5), "416e6e0000", "Ann"},
      {FieldOf(kTypeLString, 5), "03416e6e00", "Ann"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " as " + DescribeFieldType(c.field));
    std::vector<uint8_t> bytes = Bytes(c.hex);
    EXPECT_EQ(DecodeElement(c.field, bytes.data()), c.text);
    // Filling with 0xEE shows that Encode writes every byte of the field, including the padding:
    // trailing blanks for a string, the zero after a zstring, and the length byte for an lstring.
    std::vector<uint8_t> out(bytes.size(), 0xEE);
    EXPECT_EQ(EncodeElement(c.field, c.text, out.data()), "");
    EXPECT_EQ(HexDigits(out.data(), out.size()), c.hex);
  }
}

// Bytes a type cannot show come out as hex, and that hex gives them back.
TEST(FieldCodec, ShowsWhatATypeCannotHoldAsHex) {
  const struct {
    DescriptorField field;
    const char* hex;
    const char* why;
  } kCases[] = {
      {FieldOf(kTypeString, 4), "41000042", "control character in a string"},
      {FieldOf(kTypeString, 3), "41e942", "byte above ASCII"},
      {FieldOf(kTypeString, 8), "6865783a41424344", "a string that reads hex:..."},
      {FieldOf(kTypeZString, 3), "414243", "no terminating zero"},
      {FieldOf(kTypeZString, 4), "41004200", "bytes after the terminator"},
      {FieldOf(kTypeLString, 4), "05414243", "length beyond the field"},
      {FieldOf(kTypePackedDecimal, 3, 5, 0), "12a45c", "nibble that is no digit"},
      {FieldOf(kTypePackedDecimal, 3, 5, 0), "123459", "a digit for a sign"},
      {FieldOf(kTypePackedDecimal, 3, 4, 0), "11234c", "spare leading nibble set"},
      {FieldOf(kTypeUnpackedDecimal, 3, 3, 0), "312033", "blank among digits"},
      {FieldOf(kTypeReal4, 4), "0100c07f", "a NaN with a payload"},
      {FieldOf(kTypeLegacyReal8, 8), "0000000000000081", "legacy real"},
      {FieldOf(kTypeBinary, 3), "00ff10", "binary"},
      {FieldOf(kTypeHost17, 2), "abcd", "host type"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::string hex = c.hex;
    std::vector<uint8_t> bytes = Bytes(hex);
    const std::string text = DecodeElement(c.field, bytes.data());
    EXPECT_EQ(text, "hex:" + hex);
    // Encoding the decoded hex text must give back the original bytes unchanged, including ones
    // such as NaN payloads and legacy reals that have no other text form.
    std::vector<uint8_t> out(bytes.size(), 0);
    EXPECT_EQ(EncodeElement(c.field, text, out.data()), "");
    EXPECT_EQ(out, bytes);
  }
}

// Messages are checked only for a fragment. For example, 9 digits with 2 decimals leave 7 integer
// digits, so "12345678.00" is refused, and a zstring or lstring of 4 bytes holds at most 3
// characters.
TEST(FieldCodec, RefusesValuesThatDoNotFit) {
  const struct {
    DescriptorField field;
    const char* text;
    const char* reason;  // a part of the message
  } kCases[] = {
      {FieldOf(kTypeByte, 1), "256", "outside 0..255"},
      {FieldOf(kTypeByte, 1), "-1", "outside 0..255"},
      {FieldOf(kTypeShort, 2), "32768", "outside -32768..32767"},
      {FieldOf(kTypeLong, 4), "12x", "not an integer"},
      {FieldOf(kTypeLong, 4), "", "not an integer"},
      {FieldOf(kTypeLong, 4), " 1", "not an integer"},
      {FieldOf(kTypeULong, 4), "99999999999999999999", "outside"},
      {FieldOf(kTypeReal4, 4), "1e39", "too large"},
      {FieldOf(kTypeReal8, 8), "1.5.2", "not a number"},
      {FieldOf(kTypeReal8, 8), "nan", "not a number"},
      {FieldOf(kTypePackedDecimal, 5, 9, 2), "12345678.00", "more than 7 digits"},
      {FieldOf(kTypePackedDecimal, 5, 9, 2), "1.005", "more than 2 decimal places"},
      {FieldOf(kTypePackedDecimal, 5, 9, 2), "1e5", "not a decimal number"},
      {FieldOf(kTypeUnpackedDecimal, 4, 4, 0), "-3", "no sign"},
      {FieldOf(kTypeString, 3), "Anna", "longer than 3"},
      {FieldOf(kTypeZString, 4), "Anna", "longer than 3"},
      {FieldOf(kTypeLString, 4), "Anna", "longer than 3"},
      {FieldOf(kTypeString, 6), "caf\xc3\xa9", "outside printable ASCII"},
      {FieldOf(kTypeString, 2), "hex:41", "needs 4"},
      {FieldOf(kTypeString, 1), "hex:zz", "no hex digit"},
      {FieldOf(kTypeBinary, 2), "12", "only hex"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " into " + DescribeFieldType(c.field));
    // The buffer is exactly the element's size, so encoding stays within the field's declared
    // bytes.
    std::vector<uint8_t> out(c.field.elem_size, 0);
    std::string why = EncodeElement(c.field, c.text, out.data());
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

// Decimal text can have a leading plus sign, leading zeros, a missing integer part, or extra
// trailing zeros. It is stored scaled to the field's decimals. "-0" keeps its sign and comes back
// as "-0.00".
TEST(FieldCodec, AcceptsDecimalsInAnyPlainForm) {
  const DescriptorField field = FieldOf(kTypePackedDecimal, 5, 9, 2);
  const struct {
    const char* text;
    const char* stored;
  } kCases[] = {{"+7", "7.00"},     {"0007.5", "7.50"}, {".5", "0.50"},
                {"3.1400", "3.14"}, {"-0", "-0.00"},    {"9999999.99", "9999999.99"}};
  for (const auto& c : kCases) {
    uint8_t out[5];
    ASSERT_EQ(EncodeElement(field, c.text, out), "") << c.text;
    EXPECT_EQ(DecodeElement(field, out), c.stored) << c.text;
  }
}

// Signs that other writers use read as numbers; writing uses C and D, or F
// for a field declared unsigned, which keeps such a field's bytes.
TEST(FieldCodec, ReadsEveryPackedSignAndWritesUnsignedFieldsWithF) {
  // The unsigned mark travels in type_text, not in the type code. That mark alone makes the codec
  // write F signs and refuse negative values.
  DescriptorField unsigned_field = FieldOf(kTypePackedDecimal, 3, 5, 2);
  unsigned_field.type_text = kUnsignedTypeText;
  const struct {
    DescriptorField field;
    const char* hex;
    const char* text;
    const char* written;  // hex of the text written back
  } kCases[] = {
      {FieldOf(kTypePackedDecimal, 3, 5, 2), "12345a", "123.45", "12345c"},
      {FieldOf(kTypePackedDecimal, 3, 5, 2), "12345b", "-123.45", "12345d"},
      {FieldOf(kTypePackedDecimal, 3, 5, 2), "12345e", "123.45", "12345c"},
      {FieldOf(kTypePackedDecimal, 3, 5, 2), "12345f", "123.45", "12345c"},
      {unsigned_field, "12345f", "123.45", "12345f"},
      {unsigned_field, "00000f", "0.00", "00000f"},
      {unsigned_field, "12345c", "123.45", "12345f"},
  };
  // Signs a, e and f read as positive and b reads as negative. Writing uses c or d for a signed
  // field and f for an unsigned one, so "12345c" read through the unsigned field comes back as
  // "12345f".
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.hex);
    std::vector<uint8_t> bytes = Bytes(c.hex);
    EXPECT_EQ(DecodeElement(c.field, bytes.data()), c.text);
    std::vector<uint8_t> out(bytes.size(), 0);
    ASSERT_EQ(EncodeElement(c.field, c.text, out.data()), "");
    EXPECT_EQ(out, Bytes(c.written));
  }
  uint8_t out[3];
  EXPECT_NE(EncodeElement(unsigned_field, "-1.00", out).find("the field is unsigned"),
            std::string::npos);
  EXPECT_EQ(DescribeFieldType(unsigned_field), "PACKED DECIMAL(5,2) UNSIGNED");
}

// Packed decimal text such as "1.50" is not reported as a JSON number. Neither is -inf, nor hex
// text.
TEST(FieldCodec, JsonNumbersAreIntegersAndFiniteReals) {
  EXPECT_TRUE(IsJsonNumber(FieldOf(kTypeLong, 4), "-2"));
  EXPECT_TRUE(IsJsonNumber(FieldOf(kTypeReal8, 8), "0.1"));
  EXPECT_FALSE(IsJsonNumber(FieldOf(kTypeReal8, 8), "-inf"));
  EXPECT_FALSE(IsJsonNumber(FieldOf(kTypeReal4, 4), "hex:0100c07f"));
  EXPECT_FALSE(IsJsonNumber(FieldOf(kTypePackedDecimal, 5, 9, 2), "1.50"));
}

TEST(FieldCodec, DescribesTypesWithTheirSizes) {
  EXPECT_EQ(DescribeFieldType(FieldOf(kTypeLong, 4)), "LONG");
  EXPECT_EQ(DescribeFieldType(FieldOf(kTypeString, 20)), "STRING(20)");
  EXPECT_EQ(DescribeFieldType(FieldOf(kTypePackedDecimal, 5, 9, 2)),
            "PACKED DECIMAL(9,2)");
}

}  // namespace

namespace {

// The integer path of decimal encoding writes what the text path writes,
// and refuses with the text path's message.
TEST(DecimalText, UnitsEncodeAsTheirText) {
  const struct {
    int64_t units;
    const char* text;
    bool is_unsigned;
  } kCases[] = {{0, "0.00", false},
                {-1, "-0.01", false},
                {1234567, "12345.67", false},
                {9999999, "99999.99", false},
                {42, "0.42", true},
                {-42, "-0.42", true},
                {10000000, "100000.00", false}};
  // A shape of 7 digits with 2 decimals leaves 5 integer digits in 4 bytes. So 10000000 units,
  // which is 100000.00, must be refused by both paths, while 1234567 units is 12345.67.
  const DecimalShape shape{7, 2};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    uint8_t by_units[4] = {}, by_text[4] = {};
    const std::string units_why =
        EncodePackedUnits(c.units, shape, 4, by_units, c.is_unsigned);
    const std::string text_why = EncodePacked(c.text, shape, 4, by_text, c.is_unsigned);
    EXPECT_EQ(units_why, text_why);
    // Bytes are compared only when the text path took the value. Where both refuse, matching
    // messages are all that is required.
    if (text_why.empty()) {
      EXPECT_EQ(0, memcmp(by_units, by_text, 4));
    }
  }
}

}  // namespace

}  // namespace q9dos
