// DATE and TIME fields whose layout gives their counting, as ISO text.
#include "layout/text/date_time_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/codec/field_codec.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "runtime/records/byte_coding.h"

namespace q9dos {

namespace {

RecordLayout LayoutOf(const std::string& text) {
  ParsedLayout parsed = ParseLayout(text, "t.layout");
  EXPECT_EQ(parsed.error, "");
  return RecordLayout(std::move(parsed.descriptor));
}

constexpr const char* kLayout =
    "DAY    date(day1=1800-12-28)\n"
    "CLOCK  time(unit=0.01s,midnight=1)\n"
    "SECS   time(unit=1s)\n"
    "COUNT  date\n";

// Each row: the count of a column decodes to the text, and the text
// encodes to the count.
TEST(DateTimeText, CountsAndTheirTexts) {
  // The four columns show each way of counting. DAY and CLOCK give a start, COUNT gives none, and
  // SECS has a unit but no midnight. In each row count 0 turns into empty text only where the
  // first day or midnight is count 1. Example for CLOCK: 13:45:30.25 is (13*3600+45*60+30)*100+25
  // = 4953025 hundredths, and adding midnight's 1 gives 4953026.
  const RecordLayout layout = LayoutOf(kLayout);
  const struct {
    size_t column;
    int32_t count;
    const char* text;
  } kCases[] = {
      {0, 1, "1800-12-28"},        {0, 4, "1800-12-31"},
      {0, 81513, "2024-02-29"},    {0, 0, ""},
      {0, -657431, "0001-01-01"},  {0, 2994627, "9999-12-31"},
      {1, 1, "00:00:00.00"},       {1, 4953026, "13:45:30.25"},
      {1, 8640000, "23:59:59.99"}, {1, 0, ""},
      {2, 0, "00:00:00"},          {2, 86399, "23:59:59"},
      {3, 81513, "81513"},         {3, -5, "-5"},
  };
  // One record is reused for every row. Each row writes only its own column, so the other columns'
  // leftover bytes do not matter.
  std::vector<uint8_t> record(layout.RecordSize());
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(layout.Columns()[c.column].name) + " " + c.text);
    StoreU32(record.data() + layout.Columns()[c.column].offset,
             static_cast<uint32_t>(c.count));
    EXPECT_EQ(layout.Decode(c.column, record.data()), c.text);
    // The column is spoiled before encoding. This proves that Encode writes all four bytes of the
    // count rather than leaving earlier ones in place.
    StoreU32(record.data() + layout.Columns()[c.column].offset, 0x55555555);
    // An empty string back from Encode means it took the text. Any other string is the reason it
    // refused.
    ASSERT_EQ(layout.Encode(c.column, c.text, record.data()), "");
    EXPECT_EQ(
        static_cast<int32_t>(LoadU32(record.data() + layout.Columns()[c.column].offset)),
        c.count);
  }
}

// A count that is no day of the years 1 to 9999 or no time of a day comes
// out as hex, which gives the count back.
TEST(DateTimeText, CountsOutOfRangeAreHex) {
  // The hex text is the field's four bytes as stored, low byte first. For example, -1 gives
  // ffffffff and 86400 for SECS gives 80510100.
  const RecordLayout layout = LayoutOf(kLayout);
  const struct {
    size_t column;
    int32_t count;
    const char* hex;
  } kCases[] = {{0, -657432, "hex:e8f7f5ff"},
                {0, 2994628, "hex:c4b12d00"},
                {1, 8640001, "hex:01d68300"},
                {1, -1, "hex:ffffffff"},
                {2, 86400, "hex:80510100"}};
  std::vector<uint8_t> record(layout.RecordSize());
  for (const auto& c : kCases) {
    uint8_t* at = record.data() + layout.Columns()[c.column].offset;
    StoreU32(at, static_cast<uint32_t>(c.count));
    EXPECT_EQ(layout.Decode(c.column, record.data()), c.hex) << c.count;
    // Zeroing first means a matching count can only have come from Encode parsing the hex, not
    // from what was already there.
    StoreU32(at, 0);
    ASSERT_EQ(layout.Encode(c.column, c.hex, record.data()), "");
    EXPECT_EQ(static_cast<int32_t>(LoadU32(at)), c.count);
  }
}

TEST(DateTimeText, RefusesTextsThatAreNoDateOrTimeOfTheField) {
  // Refusals include dates that do not exist, such as 1900-02-29, and dates that are not in strict
  // YYYY-MM-DD form. A day before day1 would need a count of zero or below, and these columns
  // refuse it.
  const RecordLayout layout = LayoutOf(kLayout);
  const struct {
    size_t column;
    const char* text;
    const char* why;
  } kCases[] = {
      {0, "1900-02-29", "is not a date YYYY-MM-DD"},
      {0, "2024-2-29", "is not a date YYYY-MM-DD"},
      {0, "29.02.2024", "is not a date YYYY-MM-DD"},
      {0, "81513", "is not a date YYYY-MM-DD"},
      {0, "1800-12-27", "the day before day 1"},
      {1, "24:00:00", "is not a time of day"},
      {1, "12:60", "is not a time of day"},
      {1, "12:30:00.125", "more decimals than the field's unit 0.01s"},
      {1, "12:30.5", "is not a time HH:MM:SS"},
      {1, "12h30", "is not a time HH:MM:SS"},
      {2, "", "is not a time HH:MM:SS"},  // 00:00:00 is count 0 here
      {2, "12:30:00.5", "more decimals than the field's unit 1s"},
  };
  std::vector<uint8_t> record(layout.RecordSize());
  for (const auto& c : kCases) {
    const std::string why = layout.Encode(c.column, c.text, record.data());
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
    // Every refusal must also name the column, so a message read on its own shows which field was
    // wrong.
    EXPECT_NE(why.find(layout.Columns()[c.column].name), std::string::npos) << why;
  }
  // A time needs only hours and minutes, and a one-digit hour is taken. Missing seconds become
  // zero, and the decode pads them to the field's 0.01s unit.
  ASSERT_EQ(layout.Encode(1, "7:05", record.data()), "");  // hours of one digit
  EXPECT_EQ(layout.Decode(1, record.data()), "07:05:00.00");
}

TEST(DateTimeText, LayoutRefusesBadSettingsWithTheLine) {
  const struct {
    const char* line;
    const char* why;
  } kCases[] = {
      {"D date(day1=1800-13-28)", "field \"D\": day1 \"1800-13-28\" is not a date"},
      {"D date(day1=0000-01-01)", "is not a date"},
      {"D date(day1=1800-12-28,unit=1s)", "\"unit=1s\" is not understood"},
      {"D date(day1=1800-12-28,day1=1900-01-01)", "is not understood"},
      {"T time(unit=0.5s)", "unit \"0.5s\" is not 1s, 0.1s, 0.01s or 0.001s"},
      {"T time(midnight=1)", "needs unit="},
      {"T time(unit=1s,midnight=-1)", "midnight \"-1\" is not a count"},
      {"L long(day1=1800-12-28)", "is not a size"},
  };
  for (const auto& c : kCases) {
    ParsedLayout parsed =
        ParseLayout(std::string("ID long\n") + c.line + "\n", "t.layout");
    // rfind with a start position of 0 only matches at the very beginning, so this checks that the
    // error starts with the file and line.
    EXPECT_EQ(parsed.error.rfind("t.layout:2: ", 0), 0u)
        << c.line << ": " << parsed.error;
    EXPECT_NE(parsed.error.find(c.why), std::string::npos)
        << c.line << ": " << parsed.error;
  }
}

// DescribeFieldType adds the counting settings only when the layout gave them. A DATE or TIME with
// a start decodes to ISO text or empty text, so it never counts as a JSON number, while a plain
// DATE count does.
TEST(DateTimeText, TheTypeShowsItsCountingAndIsNoJsonNumber) {
  const RecordLayout layout = LayoutOf(kLayout);
  EXPECT_EQ(DescribeFieldType(layout.Columns()[0].field), "DATE(day1=1800-12-28)");
  EXPECT_EQ(DescribeFieldType(layout.Columns()[1].field), "TIME(unit=0.01s,midnight=1)");
  EXPECT_EQ(DescribeFieldType(layout.Columns()[3].field), "DATE");
  EXPECT_FALSE(IsJsonNumber(layout.Columns()[0].field, "2024-02-29"));
  EXPECT_FALSE(IsJsonNumber(layout.Columns()[1].field, ""));
  EXPECT_TRUE(IsJsonNumber(layout.Columns()[3].field, "81513"));
}

}  // namespace

}  // namespace q9dos
