/*
 * Tests reading the example customers file through the dosfile module with the SqlTest helpers,
 * comparing each result as SQLite's text with cells joined by "|". Most tests first make table c
 * with CreateCustomers. The table-valued form and the refused CREATE statements name the files
 * directly. A record's rowid is its byte position: with 150-byte records starting at 1, record n
 * sits at 1 + (n - 1) * 150, so the third is 301 and the last, the 2,500th, is 374851.
 */
#include <string>
#include <vector>

#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

using Strings = std::vector<std::string>;

// Columns appear under SQL names with underscores, and typeof shows each column carrying its own
// storage class, not text for all.
TEST_F(SqlTest, ColumnsCarrySqlNamesAndTypesByValue) {
  CreateCustomers();
  EXPECT_EQ(Rows("SELECT rowid, ID, NAME_FIRST, ADDRESS_CITY, ADDRESS_ZIP, PHONE, "
                 "BALANCE, CREDIT_LIMIT, DISCOUNT, MONTHLY_1, MONTHLY_12, BRANCH, "
                 "hex(KEY) FROM c LIMIT 1"),
            Strings{"1|100001|Ines|Leeds|13985|+30 97546577|5245.62|5000|0.1|28|7|"
                    "75410|A1860100"});
  EXPECT_EQ(Rows("SELECT typeof(ID), typeof(NAME_LAST), typeof(BALANCE), "
                 "typeof(CREDIT_LIMIT), typeof(DISCOUNT), typeof(BRANCH), typeof(KEY) "
                 "FROM c LIMIT 1"),
            Strings{"integer|text|real|integer|real|integer|blob"});
}

TEST_F(SqlTest, DecimalsSumAndCompareAsNumbers) {
  CreateCustomers();
  // The exact totals of the example file.
  EXPECT_EQ(Rows("SELECT count(*), dos_sum(BALANCE), dos_sum(CREDIT_LIMIT) FROM c"),
            Strings{"2500|30464890.7|95355000"});
  // BALANCE and CREDIT_LIMIT compare as numbers, so 681 of the 2,500 records are over their limit.
  EXPECT_EQ(One("SELECT count(*) FROM c WHERE BALANCE > CREDIT_LIMIT"), "681");
  EXPECT_EQ(One("SELECT ID FROM c WHERE BALANCE = 5245.62"), "100001");
  EXPECT_EQ(Rows("SELECT ADDRESS_CITY, count(*), dos_sum(BALANCE) FROM c "
                 "WHERE BALANCE > CREDIT_LIMIT GROUP BY 1 ORDER BY 1 LIMIT 2"),
            Strings({"Aarhus|84|1344032.14", "Bergen|84|1377585.17"}));
}

TEST_F(SqlTest, RowidIsTheBytePositionAndNarrowsTheScan) {
  CreateCustomers();
  // Each WHERE clause pairs with the IDs it must return, in scan order.
  const struct {
    const char* where;
    Strings ids;
  } kCases[] = {
      {"rowid = 301", {"100003"}},
      {"rowid = 302", {}},  // no record starts there
      {"rowid = 0", {}},
      {"rowid = 375001", {}},
      {"rowid = '301'", {"100003"}},
      {"rowid > 374551", {"102499", "102500"}},
      {"rowid >= 374551", {"102498", "102499", "102500"}},
      {"rowid > 374550.5", {"102498", "102499", "102500"}},
      {"rowid > 9999999999", {}},
      {"rowid >= 374851 AND rowid < 374852", {"102500"}},
  };
  // 375001 is one byte past the last record, 2500 * 150 + 1. 374551 is record 2,498, so "> 374551"
  // gives the last two. The text '301' and the fraction 374550.5 behave as the numbers they
  // compare as.
  for (const auto& c : kCases)
    EXPECT_EQ(Rows(std::string("SELECT ID FROM c WHERE ") + c.where), c.ids) << c.where;
  // The module walks the file backward for DESC, and the IDs match the positions traced above.
  EXPECT_EQ(Rows("SELECT rowid, ID FROM c ORDER BY rowid DESC LIMIT 3"),
            Strings({"374851|102500", "374701|102499", "374551|102498"}));
  EXPECT_EQ(Rows("SELECT ID FROM c WHERE rowid >= 374551 ORDER BY rowid DESC"),
            Strings({"102500", "102499", "102498"}));
}

TEST_F(SqlTest, PlansUseTheRowidAndConsumeItsOrder) {
  CreateCustomers();
  auto plan = [&](const std::string& sql) {
    std::string text;
    for (const std::string& row : Rows("EXPLAIN QUERY PLAN " + sql)) text += row + "\n";
    return text;
  };
  // For ORDER BY rowid in either direction the module takes over the ordering, so SQLite adds no
  // temporary sort; ORDER BY ID still needs one.
  EXPECT_EQ(plan("SELECT * FROM c ORDER BY rowid DESC").find("TEMP B-TREE"),
            std::string::npos);
  EXPECT_EQ(plan("SELECT * FROM c ORDER BY rowid").find("TEMP B-TREE"),
            std::string::npos);
  EXPECT_NE(plan("SELECT * FROM c ORDER BY ID").find("TEMP B-TREE"), std::string::npos);
  // A join looks records up by rowid rather than scanning for each row.
  EXPECT_EQ(Rows("SELECT b.ID FROM c a JOIN c b ON b.rowid = a.rowid + 150 "
                 "WHERE a.rowid = 1"),
            Strings{"100002"});
}

TEST_F(SqlTest, TableValuedFormReadsWithoutATable) {
  // The table-valued form exposes a position and a JSON record. "NAME.FIRST" is quoted in the path
  // because its name holds a dot.
  EXPECT_EQ(Rows("SELECT position, record->>'ID', record->>'$.\"NAME.FIRST\"', "
                 "record->>'DISCOUNT' FROM dosfile('customers.dat', 'customers.layout') "
                 "WHERE rowid > 300 LIMIT 1"),
            Strings{"301|100003|Olga|0.125"});
  EXPECT_EQ(
      One("SELECT count(*) FROM dosfile('customers.dat', 'customers.layout', 0x20)"),
      "2500");
  // With fewer than two arguments, or any write, the form is refused with a message.
  EXPECT_NE(Error("SELECT * FROM dosfile('customers.dat')")
                .find("needs the file and the layout"),
            std::string::npos);
  EXPECT_NE(Error("INSERT INTO dosfile(record) VALUES ('x')").find("only reads"),
            std::string::npos);
}

TEST_F(SqlTest, BadTablesAreRefusedWithTheReason) {
  const struct {
    const char* arguments;
    const char* message;
  } kCases[] = {
      {"'missing.dat', 'customers.layout'",
       "missing.dat: OP_OPEN: error 2 (file not found)"},
      {"'customers.dat', 'missing.layout'", "layout missing.layout: cannot read it"},
      {"'customers.dat'", "the layout file is missing"},
      {"'customers.dat', 'customers.layout', mode=banana", "mode \"banana\""},
      {"'customers.dat', 'customers.layout', colour=red", "unknown argument \"colour\""},
      {"'customers.dat', 'customers.layout', mode=0x12, mode2=1", "unknown argument"},
  };
  // Each CREATE must fail with a message that contains the expected text, so the reason reaches
  // the user.
  for (const auto& c : kCases) {
    const std::string error =
        Error(std::string("CREATE VIRTUAL TABLE t USING dosfile(") + c.arguments + ")");
    EXPECT_NE(error.find(c.message), std::string::npos) << c.arguments << ": " << error;
  }
}

TEST_F(SqlTest, ASelfJoinOpensASecondFile) {
  CreateCustomers();
  // Matching rowids pair every record with itself, needing a second cursor on the same file.
  EXPECT_EQ(One("SELECT count(*) FROM c a, c b WHERE a.rowid = b.rowid"), "2500");
  // A mode that denies others the file lets the table open it once only.
  Rows("DROP TABLE c");
  CreateCustomers(", mode=0x12");
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");
  // With this mode the second open of the same file fails, and its error text carries the code 32.
  EXPECT_NE(Error("SELECT count(*) FROM c a, c b WHERE a.ID = b.ID").find("error 32"),
            std::string::npos);
}

}  // namespace

}  // namespace q9dos
