#include "layout/codec/column_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "layout/base/record_error.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"

namespace q9dos {

namespace {

RecordLayout Parsed(const std::string& text) {
  ParsedLayout parsed = ParseLayout(text, "test.layout");
  EXPECT_EQ(parsed.error, "");
  return RecordLayout(parsed.descriptor);
}

std::string NameOf(const RecordLayout& layout, const std::string& name) {
  const int column = layout.FindColumn(name);
  return column < 0 ? "(none)" : layout.Columns()[static_cast<size_t>(column)].name;
}

// A column is found by its layout name or the SQL module's name for it,
// exactly or else without regard to case, so that a CSV with either header
// names the same columns.
TEST(ColumnLookup, FindsAColumnByItsLayoutOrSqlNameInAnyCase) {
  RecordLayout layout = Parsed(
      "ID long\n"
      "group NAME\n  FIRST string(8)\n  LAST string(8)\nend\n"
      "MONTHLY short [3]\n"
      "SCORES byte [2,2]\n"
      "group LINES [2]\n  QTY ushort\nend\n"
      "ROWID long\n");
  const struct {
    const char* given;
    const char* found;
  } kCases[] = {
      {"NAME.FIRST", "NAME.FIRST"},
      {"NAME_FIRST", "NAME.FIRST"},
      {"name.first", "NAME.FIRST"},
      {"name_First", "NAME.FIRST"},
      {"MONTHLY[1]", "MONTHLY[1]"},
      {"MONTHLY_3", "MONTHLY[3]"},
      {"monthly[2]", "MONTHLY[2]"},
      {"SCORES_2_1", "SCORES[2,1]"},
      {"LINES_2_QTY", "LINES[2].QTY"},
      {"lines[1].qty", "LINES[1].QTY"},
      {"ROWID_", "ROWID"},
      {"rowid", "ROWID"},
      {"id", "ID"},
      {"NAME", "(none)"},
      {"NAME_FIRST_", "(none)"},
      {"MONTHLY_4", "(none)"},
      {"", "(none)"},
  };
  for (const auto& c : kCases) EXPECT_EQ(NameOf(layout, c.given), c.found) << c.given;
}

// An exact name wins over one that fits only without regard to case or in
// its SQL form; a name that fits two columns only loosely is refused.
TEST(ColumnLookup, ExactNameWinsAndALooseFitOfTwoColumnsIsRefused) {
  RecordLayout layout = Parsed(
      "group NAME\n  FIRST string(8)\nend\n"
      "NAME_FIRST string(4)\n"
      "Qty short\n"
      "QTY long\n");
  EXPECT_EQ(NameOf(layout, "NAME_FIRST"), "NAME_FIRST");
  EXPECT_EQ(NameOf(layout, "NAME.FIRST"), "NAME.FIRST");
  EXPECT_EQ(NameOf(layout, "Qty"), "Qty");
  EXPECT_EQ(NameOf(layout, "QTY"), "QTY");
  for (const char* loose : {"name_first", "qty", "qTY"}) {
    try {
      layout.FindColumn(loose);
      ADD_FAILURE() << loose << " was taken as one column";
    } catch (const RecordError& e) {
      EXPECT_NE(std::string(e.what()).find(" fits both "), std::string::npos) << e.what();
    }
  }
}

TEST(ColumnLookup, SqlNamesAreSafeAndUnique) {
  EXPECT_EQ(
      SqlColumnNamesOf({"NAME.FIRST", "MONTHLY[1]", "SCORES[2,3]", "LINES[2].QTY", "1ST",
                        "oid", "A-B", "A_B", "a_b"}),
      (std::vector<std::string>{"NAME_FIRST", "MONTHLY_1", "SCORES_2_3", "LINES_2_QTY",
                                "_1ST", "oid_", "A_B", "A_B_2", "a_b_3"}));
}

}  // namespace

}  // namespace q9dos
