/*
 * Tests the text layout format: ParseLayout turns it into a descriptor or reports the first error
 * with file and line, and RecordLayout lays the descriptor out as columns with offsets. Parsed
 * requires no error and ErrorOf returns only the error, so each test inspects columns or matches
 * the start of a message. Type names are checked against the runtime's table, both in layout
 * spelling and in upper case with blanks. Unsigned packed decimals are checked by encoding into a
 * record.
 */
#include "layout/codec/layout_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "layout/codec/record_layout.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

RecordLayout Parsed(const std::string& text) {
  ParsedLayout parsed = ParseLayout(text, "test.layout");
  EXPECT_EQ(parsed.error, "");
  return RecordLayout(parsed.descriptor);
}

std::string ErrorOf(const std::string& text) {
  return ParseLayout(text, "t.layout").error;
}

TEST(LayoutParser, LaysOutGroupsDimensionsAndOverlays) {
  // Offsets follow declaration order without padding: ID 0..3, FIRST 4..13, LAST 14..21, BALANCE
  // 22..26, six shorts 27..38, then two 7-byte LINES entries at 39 and 46; fields end at 53 and
  // "size 80" pads the rest.
  RecordLayout layout = Parsed(R"(
    # a customer
    record CUSTOMER "Customer master"
    ID        long
    group NAME "Full name"
      FIRST   string(10)
      LAST    zstring(8)  "Last name"
    end
    BALANCE   packed-decimal(9,2)
    SCORES    short [2,3]
    CODE      lstring(4) over ID
    group LINES [2]
      QTY     ushort
      PRICE   unpacked-decimal(5,2)
    end
    size 80
  )");
  EXPECT_EQ(layout.RecordSize(), 80u);
  // The last index varies fastest: SCORES[1,3] is two shorts after [1,1], and [2,1] follows at 33.
  const struct {
    const char* name;
    uint32_t offset;
    uint8_t type;
    bool overlay;
  } kColumns[] = {
      {"ID", 0, kTypeLong, false},
      {"NAME.FIRST", 4, kTypeString, false},
      {"NAME.LAST", 14, kTypeZString, false},
      {"BALANCE", 22, kTypePackedDecimal, false},
      {"SCORES[1,1]", 27, kTypeShort, false},
      {"SCORES[1,3]", 31, kTypeShort, false},
      {"SCORES[2,1]", 33, kTypeShort, false},
      {"SCORES[2,3]", 37, kTypeShort, false},
      {"CODE", 0, kTypeLString, true},
      {"LINES[1].QTY", 39, kTypeUShort, false},
      {"LINES[1].PRICE", 41, kTypeUnpackedDecimal, false},
      {"LINES[2].QTY", 46, kTypeUShort, false},
      {"LINES[2].PRICE", 48, kTypeUnpackedDecimal, false},
  };
  for (const auto& expected : kColumns) {
    int c = layout.FindColumn(expected.name);
    ASSERT_GE(c, 0) << expected.name;
    const Column& column = layout.Columns()[static_cast<size_t>(c)];
    EXPECT_EQ(column.offset, expected.offset) << expected.name;
    EXPECT_EQ(column.field.type, expected.type) << expected.name;
    EXPECT_EQ(column.overlay, expected.overlay) << expected.name;
  }
  EXPECT_EQ(layout.Columns().size(), 15u);  // 1 + 2 + 1 + 6 + 1 + 4
  // The overlay CODE is the only column not owned.
  EXPECT_EQ(layout.OwnedColumns().size(), 14u);
  // Fields counts groups too (ID, NAME, FIRST, LAST, BALANCE), so LAST is 3 and BALANCE 4, whose
  // type_param is its 2 places.
  EXPECT_STREQ(layout.Fields()[3].label, "Last name");
  EXPECT_EQ(layout.Fields()[4].type_param, 2);
}

TEST(LayoutParser, MembersOfAnOverlayingGroupAreOverlays) {
  // PARTS starts at 0 inside DATE, so its members are overlays and NEXT follows DATE at 8, as if
  // the group took no space.
  RecordLayout layout = Parsed(
      "DATE  string(8)\n"
      "group PARTS at 0\n  YEAR string(4)\n  MONTH string(2)\nend\n"
      "NEXT byte\n");
  EXPECT_TRUE(layout.Columns()[1].overlay);
  EXPECT_TRUE(layout.Columns()[2].overlay);
  EXPECT_EQ(layout.Columns()[2].offset, 4u);
  EXPECT_FALSE(layout.Columns()[3].overlay);
  EXPECT_EQ(layout.Columns()[3].offset, 8u);
}

TEST(LayoutParser, KnowsEveryTypeOfTheRuntimeByName) {
  // Walks type codes from 1 until the runtime table has no entry, so every type there needs a
  // layout name.
  for (int type = 1; FindTypeSizeRule(type) != nullptr; ++type) {
    if (type == kTypeGroup) continue;
    std::string word;
    for (const char* c = FindTypeSizeRule(type)->name; *c; ++c)
      word += *c == ' ' ? '-' : static_cast<char>(tolower(*c));
    EXPECT_EQ(LayoutTypeCode(word), type) << word;
  }
  // A plain number names a type code, but only in 0..255; an unknown word gives -1.
  EXPECT_EQ(LayoutTypeCode("200"), 200);
  EXPECT_EQ(LayoutTypeCode("256"), -1);
  EXPECT_EQ(LayoutTypeCode("decimal"), -1);
}

// The type names `q9dos stat` shows (the driver's, upper case with blanks)
// declare the same record as the layout spelling.
TEST(LayoutParser, ReadsTypesAsTheDriverNamesThem) {
  // Both spellings carry unsigned, a host type code with size and place, and a label, so each part
  // must parse alike.
  const std::string layout_spelling =
      "ID long\nAMT packed-decimal(11,2)\nQTY packed-decimal(5) unsigned\n"
      "RAW host-type-12(4) at 30\nOLD legacy-real8\nNAME string(20) \"Name\"\n";
  const std::string driver_spelling =
      "ID LONG\nAMT PACKED DECIMAL(11,2)\nQTY PACKED DECIMAL(5) UNSIGNED\n"
      "RAW HOST TYPE 12(4) at 30\nOLD Legacy Real8\nNAME STRING(20) \"Name\"\n";
  ParsedLayout expected = ParseLayout(layout_spelling, "a.layout");
  ParsedLayout parsed = ParseLayout(driver_spelling, "b.layout");
  ASSERT_EQ(expected.error, "");
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.descriptor, expected.descriptor);
  EXPECT_EQ(LayoutTypeCode("PACKED DECIMAL"), kTypePackedDecimal);
  EXPECT_EQ(LayoutTypeCode("ZString"), kTypeZString);
}

TEST(LayoutParser, AnUnknownTypeListsTheTypes) {
  // "strng" is close to "string", so it is suggested before the full type list, which never
  // includes group.
  const std::string near = ErrorOf("A long\nB strng(4)\n");
  EXPECT_EQ(near.rfind("t.layout:2: \"strng\" is not a type name or code 0..255 "
                       "(did you mean string?); the types are byte, short, ",
                       0),
            0u)
      << near;
  EXPECT_NE(near.find(", packed-decimal, "), std::string::npos) << near;
  EXPECT_NE(near.find(", binary"), std::string::npos) << near;
  EXPECT_EQ(near.find("group"), std::string::npos) << near;
  // "widget" is near no name, so it gets the list without a suggestion.
  const std::string far = ErrorOf("A widget\n");
  EXPECT_EQ(far.find("did you mean"), std::string::npos) << far;
  EXPECT_NE(far.find("the types are byte, "), std::string::npos) << far;
}

TEST(LayoutParser, NamesTheLineAndTheProblem) {
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      {"A long\nB strng(4)\n", "t.layout:2: \"strng\" is not a type name"},
      {"A string\n", "t.layout:1: field \"A\": string size 0"},
      {"A packed-decimal(40)\n", "t.layout:1: field \"A\": digits not 1..31"},
      {"A packed-decimal(5,6)\n",
       "t.layout:1: decimal \"A\" has more decimals than digits"},
      {"A long(8)\n", "t.layout:1: field \"A\": size does not match"},
      {"A lstring(300)\n",
       "t.layout:1: field \"A\": length-prefixed string size not 2..256"},
      {"group G\nA long\n", "t.layout:2: group \"G\" has no \"end\""},
      {"A long\nend\n", "t.layout:2: \"end\" without a group"},
      {"A long\nA short\n", "t.layout:2: \"A\" is declared twice in one group"},
      {"A long [0]\n", "t.layout:1: \"A\": dimension of size 0"},
      {"A long [2,x]\n", "t.layout:1: \"[2,x]\" is not a list of dimension sizes"},
      {"A long over B\n", "t.layout:1: \"over B\": no earlier field of that name"},
      {"A long \"x\" \"y\"\n", "t.layout:1: \"A\" has two labels"},
      {"A long \"open\n", "t.layout:1: quoted text without its closing quote"},
      {"A long junk\n", "t.layout:1: \"junk\" is not understood after \"A\""},
      {"A.B long\n", "t.layout:1: \"A.B\" is not a field name"},
      {"A long\nrecord R\n", "t.layout:2: \"record\" must come before the first field"},
      {"A string(4)\nsize 2\n", "t.layout:2: record size smaller than its fields"},
      {"A 77\n",
       "t.layout:1: field \"A\": a type code the host does not know needs a size"},
      {"A group\n", "t.layout:1: a group is declared with \"group\""},
      {"A long unsigned\n",
       "t.layout:1: \"unsigned\" applies to a packed-decimal field only"},
      {"group G unsigned\nend\n", "t.layout:1: \"unsigned\" applies to a packed-decimal"},
      {"A packed-decimal(3) unsigned unsigned\n", "t.layout:1: \"A\" is unsigned twice"},
      {"A string(65535)\nB byte\n",
       "t.layout: the record takes 65536 bytes, more than the 65535 a record may have"},
      {"A long\nsize 65536\n", "t.layout: the record takes 65536 bytes"},
      {"A long [20000]\n", "t.layout: the record takes 80000 bytes"},
  };
  // Record-size errors carry no line number since they concern the whole record.
  for (const auto& c : kCases) {
    std::string error = ErrorOf(c.text);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n got: " << error;
  }
  // The longest record a file may have still parses.
  EXPECT_EQ(ErrorOf("A string(65534)\nB byte\n"), "");
  EXPECT_EQ(ErrorOf("A long\nsize 65535\n"), "");
}

}  // namespace

namespace {

TEST(LayoutParser, UnsignedMarksAPackedFieldThatWritesSignF) {
  // QTY takes bytes 0..2 and AMT bytes 3..5.
  RecordLayout layout =
      Parsed("QTY packed-decimal(5) unsigned \"Quantity\"\nAMT packed-decimal(5,2)\n");
  uint8_t record[6] = {};
  ASSERT_EQ(layout.Encode(0, "123", record), "");
  ASSERT_EQ(layout.Encode(1, "1.25", record), "");
  // "123" in five digits is 00123 then sign F, giving 00 12 3f; "1.25" with two places is 00125
  // then sign C, giving 00 12 5c.
  const uint8_t expected[6] = {0x00, 0x12, 0x3f, 0x00, 0x12, 0x5c};
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 6),
            std::string(reinterpret_cast<const char*>(expected), 6));
  // A negative value into the unsigned field is refused with a message mentioning unsigned.
  EXPECT_NE(layout.Encode(0, "-1", record).find("unsigned"), std::string::npos);
}

}  // namespace

}  // namespace q9dos
