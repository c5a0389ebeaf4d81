// Code page names, and string fields as UTF-8 text over code page bytes.
#include "layout/text/text_encoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layout/base/record_error.h"
#include "layout/codec/field_codec.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// Builds a bare string field of the given type and size, with every text member empty, which is
// enough for EncodeElement and DecodeElement.
DescriptorField StringField(uint8_t type, uint32_t size) {
  DescriptorField field{};
  field.type = type;
  field.elem_size = size;
  field.name = field.label = field.type_text = field.desc_text = "";
  return field;
}

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(TextEncoding, NamesOfCodePages) {
  const struct {
    const char* name;
    uint32_t code_page;
  } kCases[] = {
      {"850", 850},
      {"cp850", 850},
      {"CP437", 437},
      {"ibm850", 850},
      {"windows-1252", 1252},
      {"1252", 1252},
      {"latin1", 28591},
      {"Latin-1", 28591},
      {"iso-8859-1", 28591},
      {"ISO8859-15", 28605},
      {"utf-8", 65001},
      {"", 0},
      {"klingon", 0},
      {"cp", 0},
      {"iso-8859-0", 0},
      {"iso-8859-17", 0},
      {"-850", 0},
      {"850x", 0},
      {"123456", 0},
  };
  // Names take an optional cp or ibm prefix, digits alone, or a known alias; an empty, unknown or
  // malformed name gives 0. Latin-1 maps to 28591 and ISO8859-15 to 28605.
  for (const auto& c : kCases) EXPECT_EQ(CodePageOfName(c.name), c.code_page) << c.name;
}

TEST(TextEncoding, RefusesWhatItCannotConvertWithTheName) {
  // Both an unknown name and a number that no converter supports must throw a RecordError whose
  // text contains the name.
  for (const char* name : {"klingon", "99999"}) {
    try {
      TextEncoding encoding(name);
      ADD_FAILURE() << name << " was accepted";
    } catch (const RecordError& error) {
      EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
  }
}

// "René" is one byte a character in each code page, é a different byte.
TEST(TextEncoding, StringFieldsHoldTheCodePagesBytes) {
  const struct {
    const char* encoding;
    uint8_t e_acute;
  } kCases[] = {{"850", 0x82}, {"437", 0x82}, {"1252", 0xE9}, {"latin1", 0xE9}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.encoding);
    TextEncoding encoding(c.encoding);
    const std::string expected = std::string("Ren") + static_cast<char>(c.e_acute);
    for (uint8_t type : {kTypeString, kTypeZString, kTypeLString}) {
      // Four bytes of text fit a STRING(4), ZSTRING(5) and LSTRING(5),
      // though "René" is five bytes of UTF-8.
      const DescriptorField field = StringField(type, type == kTypeString ? 4 : 5);
      // Filled with 0xAA so that bytes EncodeElement leaves alone stay visible.
      std::vector<uint8_t> bytes(field.elem_size, 0xAA);
      ASSERT_EQ(EncodeElement(field, "René", bytes.data(), &encoding), "");
      // An LSTRING keeps its text after a one-byte prefix, so its four characters start at offset
      // 1; the other types start at 0.
      const size_t at = type == kTypeLString ? 1 : 0;
      EXPECT_EQ(Text(bytes).substr(at, 4), expected);
      EXPECT_EQ(DecodeElement(field, bytes.data(), &encoding), "René");
    }
  }
}

TEST(TextEncoding, RefusesACharacterTheCodePageLacksNamingIt) {
  const DescriptorField field = StringField(kTypeString, 10);
  std::vector<uint8_t> bytes(10);
  const struct {
    const char* encoding;
    const char* text;
    const char* character;
  } kCases[] = {{"850", "5 €", "€"}, {"1252", "Ωmega", "Ω"}, {"latin1", "a€", "€"}};
  for (const auto& c : kCases) {
    TextEncoding encoding(c.encoding);
    const std::string why = EncodeElement(field, c.text, bytes.data(), &encoding);
    EXPECT_NE(why.find(std::string("\"") + c.character + "\" is not in"),
              std::string::npos)
        << c.encoding << ": " << why;
    // The refusal quotes both the missing character and the whole text it came from.
    EXPECT_NE(why.find(c.text), std::string::npos) << why;
  }
  TextEncoding cp437("437");  // which has the Greek capital omega
  EXPECT_EQ(EncodeElement(field, "Ωmega", bytes.data(), &cp437), "");
  // Code page 437 holds Ω as byte 0xEA, so the same text that 1252 refused encodes there.
  EXPECT_EQ(bytes[0], 0xEA);
}

TEST(TextEncoding, MeasuresTheLengthInTheCodePage) {
  TextEncoding encoding("850");
  const DescriptorField field = StringField(kTypeZString, 5);
  std::vector<uint8_t> bytes(5);
  // Renée is five bytes in code page 850, one more than the four a ZSTRING(5) leaves for text, so
  // the length is checked after conversion rather than on the six UTF-8 bytes.
  const std::string why = EncodeElement(field, "Renée", bytes.data(), &encoding);
  EXPECT_NE(why.find("5 bytes in code page 850, more than the 4"), std::string::npos)
      << why;
}

TEST(TextEncoding, RefusesTextThatIsNotUtf8OrHasAControlCharacter) {
  TextEncoding encoding("1252");
  const DescriptorField field = StringField(kTypeString, 4);
  std::vector<uint8_t> bytes(4);
  // 0xE9 alone is not valid UTF-8, and the refusal shows the raw input as hex: 52, e9, 6e.
  std::string why = EncodeElement(field, "R\xE9n", bytes.data(), &encoding);
  EXPECT_NE(why.find("not UTF-8: hex:52e96e"), std::string::npos) << why;
  // A tab, the C1 control U+0081 and DEL are each refused, though each one is valid UTF-8.
  for (const char* text : {"a\tb", "a\u0081b", "a\x7f"}) {
    why = EncodeElement(field, text, bytes.data(), &encoding);
    EXPECT_NE(why.find("control character"), std::string::npos) << why;
  }
}

// A byte the code page does not define, or a control byte, is no text: the
// value is hex, which gives the same bytes back.
TEST(TextEncoding, BytesWithoutACharacterComeOutAsHex) {
  const DescriptorField field = StringField(kTypeString, 3);
  const struct {
    const char* encoding;
    const char* bytes;
    const char* hex;
  } kCases[] = {{"1252", "a\x81z", "hex:61817a"}, {"850", "a\x01z", "hex:61017a"}};
  for (const auto& c : kCases) {
    TextEncoding encoding(c.encoding);
    const auto* raw = reinterpret_cast<const uint8_t*>(c.bytes);
    const std::string text = DecodeElement(field, raw, &encoding);
    EXPECT_EQ(text, c.hex) << c.encoding;
    std::vector<uint8_t> back(3);
    ASSERT_EQ(EncodeElement(field, text, back.data(), &encoding), "");
    EXPECT_EQ(memcmp(back.data(), raw, 3), 0) << c.encoding;
  }
}

}  // namespace

}  // namespace q9dos
