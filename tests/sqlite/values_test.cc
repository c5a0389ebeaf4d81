/*
 * Checks the SQL-side helpers of the DOS file module: how layout field names become SQL column
 * names, how the virtual table's arguments are parsed, the exact decimal aggregates next to
 * SQLite's binary ones, packed decimals wider than 64 bits read and compared through their digit
 * columns, and how a field whose bytes decode to no value is reported. Each table-driven test only
 * looks for the expected text inside the result or error, so messages may grow around it.
 */
#include <fstream>
#include <string>
#include <vector>

#include "sqlite/column_names.h"
#include "sqlite/table_arguments.h"
#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

using Strings = std::vector<std::string>;

// Dots, brackets, commas and other signs become underscores, a leading digit gets an underscore in
// front, and rowid gets one behind; a name already taken is numbered, so NAME.FIRST keeps
// NAME_FIRST, the literal NAME_FIRST becomes NAME_FIRST_2 and name_first, differing only in case,
// becomes name_first_3.
TEST(SqlColumnNames, MakeEveryColumnUsableWithoutQuotes) {
  EXPECT_EQ(
      SqlColumnNames({"ID", "NAME.FIRST", "MONTHLY[1]", "SCORES[2,3]", "LINES[2].QTY",
                      "A$B:C-D", "9LIVES", "rowid", "NAME_FIRST", "name_first"}),
      Strings({"ID", "NAME_FIRST", "MONTHLY_1", "SCORES_2_3", "LINES_2_QTY", "A_B_C_D",
               "_9LIVES", "rowid_", "NAME_FIRST_2", "name_first_3"}));
}

// The first two bare arguments are the file and the layout, stripped of spaces and of single or
// double quotes; the others are key=value, with spaces allowed around the sign and a doubled quote
// read as one.
TEST(SqlTableArguments, ReadsPositionalAndNamedArguments) {
  TableArguments a;
  // An empty string means success; otherwise the string names the problem.
  ASSERT_EQ(ParseTableArguments({"'c.dat'", " \"c.layout\" ", "mode=0x20",
                                 "options='/FILEBUFFERS=16'", "owner = 'it''s'", "oem=1"},
                                &a),
            "");
  EXPECT_EQ(a.file, "c.dat");
  EXPECT_EQ(a.layout, "c.layout");
  EXPECT_EQ(a.mode, 0x20u);
  EXPECT_EQ(a.options, "/FILEBUFFERS=16");
  EXPECT_EQ(a.owner, "it's");
  EXPECT_TRUE(a.oem);
  TableArguments b;
  ASSERT_EQ(ParseTableArguments({"layout=l", "file=f"}, &b), "");
  // Without mode= the table gets the module's default open mode.
  EXPECT_EQ(b.mode, kDefaultSqlOpenMode);
  TableArguments decimal;
  // A mode without 0x is read as decimal: 66 is 0x42.
  ASSERT_EQ(ParseTableArguments({"f", "l", "mode=66"}, &decimal), "");
  EXPECT_EQ(decimal.mode, 0x42u);
  const struct {
    std::vector<std::string> arguments;
    const char* problem;
  } kBad[] = {
      {{}, "the DOS file is missing"},
      {{"'f'", "'l'", "'x'"}, "only the file and the layout"},
      {{"'f", "'l'"}, "quote is not closed"},
      {{"f", "l", "mode=-1"}, "mode \"-1\" is not a 32-bit number"},
      {{"f", "l", "mode=0x100000000"}, "is not a 32-bit number"},
      // Decimal 42 is 0x2A, no mode: the hexadecimal that was meant is named.
      {{"f", "l", "mode=42"},
       "mode 42 is decimal 42 (0x2A), not an open mode (did you mean 0x42?)"},
      {{"f", "l", "mode=0x03"}, "mode 0x03 is no open mode"},
      {{"f", "l", "oem=yes"}, "oem takes 0 or 1"},
      {{"f", "''"}, "the layout file is missing"},
  };
  // Each case starts from a fresh TableArguments and only needs the problem text somewhere in the
  // message.
  for (const auto& c : kBad) {
    TableArguments parsed;
    EXPECT_NE(ParseTableArguments(c.arguments, &parsed).find(c.problem),
              std::string::npos)
        << c.problem;
  }
}

// dos_sum, dos_total and dos_avg add in decimal, so 0.1 + 0.2 gives 0.3 where SQLite's sum gives
// 0.30000000000000004; integers stay integers, text inputs give text, and empty input gives NULL
// for dos_sum and 0.0 for dos_total.
TEST_F(SqlTest, SumsAddDecimalsExactly) {
  const struct {
    const char* select;
    const char* result;
  } kCases[] = {
      {"dos_sum(x) FROM (SELECT 0.1 x UNION ALL SELECT 0.2)", "0.3"},
      {"dos_total(x) FROM (SELECT 0.1 x UNION ALL SELECT 0.2)", "0.3"},
      {"dos_avg(x) FROM (SELECT 0.1 x UNION ALL SELECT 0.2 UNION ALL SELECT NULL)",
       "0.15"},
      {"typeof(dos_sum(x)) FROM (SELECT 1 x UNION ALL SELECT 2)", "integer"},
      {"dos_sum(x) FROM (SELECT 9223372036854775807 x UNION ALL SELECT -5)",
       "9223372036854775802"},
      {"dos_sum(x) FROM (SELECT 1 x WHERE 0)", "NULL"},
      {"dos_total(x) FROM (SELECT 1 x WHERE 0)", "0.0"},
      {"dos_sum(x) FROM (SELECT 1e300 x UNION ALL SELECT 1e300)", "2.0e+300"},
      {"dos_sum(x) FROM (SELECT 1.5 x UNION ALL SELECT '2.25')", "3.75"},
      // Decimals given as their digits add up exactly, to their digits.
      {"dos_sum(x) FROM (SELECT '1234567890123456789012345678.91' x UNION ALL SELECT "
       "'-0.01' UNION ALL SELECT 1)",
       "1234567890123456789012345679.90"},
      {"typeof(dos_sum(x)) FROM (SELECT '0.10' x)", "text"},
      // The average is the double nearest the exact one, rounded once.
      {"dos_avg(column1) = 4309223848.153334 FROM (VALUES (8405694678.29), "
       "(460377008.23), (4061599857.94))",
       "1"},
      {"dos_avg(x) = 5.0 / 3 FROM (SELECT 1 x UNION ALL SELECT 2 UNION ALL SELECT 2)",
       "1"},
      {"group_concat(s) FROM (SELECT dos_sum(x) OVER (ORDER BY x ROWS 1 PRECEDING) s "
       "FROM (SELECT 0.1 x UNION ALL SELECT 0.2 UNION ALL SELECT 0.3))",
       "0.1,0.3,0.5"},
      // An infinity is the result, even where its binary sum overflows.
      {"dos_total(x) FROM (SELECT 1e308 x UNION ALL SELECT 1e308)", "Inf"},
      {"dos_sum(x) FROM (SELECT 9e999 x UNION ALL SELECT 1.5)", "Inf"},
      {"dos_avg(x) FROM (SELECT -9e999 x UNION ALL SELECT 0.1)", "-Inf"},
      {"dos_sum(x) FROM (SELECT 9e999 x UNION ALL SELECT -9e999)", "NULL"},
      {"group_concat(s) FROM (SELECT dos_total(column1) OVER (ROWS 1 PRECEDING) s "
       "FROM (VALUES (9e999), (1), (2)))",
       "Inf,Inf,3.0"},
      // SQLite's own functions stay as they are: in binary.
      {"sum(x) = 0.30000000000000004 FROM (SELECT 0.1 x UNION ALL SELECT 0.2)", "1"},
      {"total(x) = 0.30000000000000004 FROM (SELECT 0.1 x UNION ALL SELECT 0.2)", "1"},
  };
  // One runs the query and returns its single value as text.
  for (const auto& c : kCases)
    EXPECT_EQ(One(std::string("SELECT ") + c.select), c.result) << c.select;
  // 9223372036854775807 + 1 is an error, not a REAL.
  EXPECT_NE(
      Error("SELECT dos_sum(x) FROM (SELECT 9223372036854775807 x UNION ALL SELECT 1)")
          .find("integer overflow"),
      std::string::npos);
  // dos_total fails on +Inf plus -Inf, where dos_sum of the same pair gave NULL above.
  EXPECT_NE(Error("SELECT dos_total(x) FROM (SELECT 9e999 x UNION ALL SELECT -9e999)")
                .find("both +Inf and -Inf"),
            std::string::npos);
}

// A decimal without places that fits 64 bits is an INTEGER, whatever its
// width; long decimals compare, sort and add exactly through their digits.
TEST_F(SqlTest, LongDecimalsAreExactThroughIntegersAndDigits) {
  // P has 19 digits and no places, so it can hold any 64-bit integer; BIG and W have 2 places, and
  // W's 31 digits are beyond 64 bits.
  std::ofstream(dir_ / "d.layout")
      << "record R\nP packed-decimal(19)\nBIG packed-decimal(17,2)\n"
         "W packed-decimal(31,2)\n";
  std::ofstream(dir_ / "d.dat").close();
  Rows("CREATE VIRTUAL TABLE d USING dosfile('d.dat', 'd.layout')");
  // BIG and W are written as text through their _DIGITS columns, and P takes plain integers,
  // including the smallest 64-bit one.
  Rows(
      "INSERT INTO d (P, BIG_DIGITS, W_DIGITS) VALUES "
      "(9, '99999999999999.98', '1234567890123456789012345678.91'), "
      "(1234567890123456789, '99999999999999.99', '-0.01'), "
      "(-9223372036854775808, '0.01', '9999999999999999999999999999.99')");
  EXPECT_EQ(Rows("SELECT P, typeof(P) FROM d"),
            (std::vector<std::string>{"9|integer", "1234567890123456789|integer",
                                      "-9223372036854775808|integer"}));
  // P is added to as an integer, and P_DIGITS shows the same field's digits: 1234567890123456789 +
  // 1 gives 1234567890123456790.
  Rows("UPDATE d SET P = P + 1 WHERE P > 1000");
  EXPECT_EQ(One("SELECT P_DIGITS FROM d WHERE P > 1000"), "1234567890123456790");

  // Text is compared as a decimal, not as letters: '99999999999999.980' equals .98, and of the W
  // values only 1234567890123456789012345678.91 is above '5' once 9999...99.99 is left out, where
  // a letter-by-letter compare would put it below.
  const struct {
    const char* select;
    const char* result;
  } kCases[] = {
      {"count(*) FROM d WHERE BIG_DIGITS = '99999999999999.980'", "1"},
      {"group_concat(BIG_DIGITS) FROM d WHERE BIG_DIGITS > '99999999999999.98'",
       "99999999999999.99"},
      {"count(*) FROM d WHERE W_DIGITS > '5' AND W_DIGITS <> "
       "'9999999999999999999999999999.990'",
       "1"},
      {"count(*) FROM d WHERE BIG_DIGITS <= NULL", "0"},
      {"dos_sum(W_DIGITS) FROM d", "11234567890123456789012345678.89"},
      {"group_concat(W_DIGITS, ' ') FROM (SELECT W_DIGITS FROM d ORDER BY W_DIGITS "
       "COLLATE dos_decimal DESC)",
       "9999999999999999999999999999.99 1234567890123456789012345678.91 -0.01"},
  };
  // The dos_sum case adds 1234567890123456789012345678.91, -0.01 and
  // 9999999999999999999999999999.99 to 11234567890123456789012345678.89.
  for (const auto& c : kCases)
    EXPECT_EQ(One(std::string("SELECT ") + c.select), c.result) << c.select;
}

// A value that cannot be decoded fails the statement that reads it, naming
// its record and field; on request it reads as NULL and is counted once.
TEST_F(SqlTest, AValueThatCannotBeDecodedFailsTheStatementOrReadsAsNull) {
  std::string data = FileBytes();
  // Records are 150 bytes, so record 2 starts at byte 150 and its BALANCE at 252.
  data[kCustomerLength + 102] = static_cast<char>(0xAB);  // record 2's BALANCE
  std::ofstream(dir_ / "customers.dat", std::ios::binary | std::ios::trunc) << data;
  CreateCustomers();
  // The record is named by its position, 151, which is also its rowid.
  EXPECT_NE(Error("SELECT dos_sum(BALANCE) FROM c")
                .find("customers.dat: the record at 151: field BALANCE (PACKED "
                      "DECIMAL(11,2)): its bytes are no value of its type"),
            std::string::npos);
  // count(*) decodes no field, so the bad byte is never met.
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");  // BALANCE unread
  // A second table over the same file, set to read bad values as NULL.
  Rows(
      "CREATE VIRTUAL TABLE n USING dosfile('customers.dat', 'customers.layout', "
      "bad_values=null)");
  // count(BALANCE) skips the NULL, giving 2499 of 2500, and one bad value was counted.
  EXPECT_EQ(Rows("SELECT count(BALANCE), count(*), dos_bad_values() FROM n"),
            Strings{"2499|2500|1"});
  EXPECT_EQ(One("SELECT typeof(BALANCE) FROM n WHERE rowid = 151"), "null");
  // Reading record 151 again leaves the count at 1.
  EXPECT_EQ(One("SELECT dos_bad_values()"), "1");
}

}  // namespace

}  // namespace q9dos
