#include <fstream>
#include <string>
#include <vector>

#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

using Strings = std::vector<std::string>;

// A table of one record layout with the numeric fields whose conversions
// can go wrong, over an empty file.
class NumberTest : public SqlTest {
 protected:
  void SetUp() override {
    SqlTest::SetUp();
    std::ofstream("n.layout") << "record N\n"
                                 "AMOUNT  packed-decimal(18,5)\n"
                                 "WHOLE   packed-decimal(18)\n"
                                 "FINE    packed-decimal(17,15)\n"
                                 "COUNT   long\n"
                                 "NOTE    string(24)\n";
    std::ofstream("n.dat");
    Rows("CREATE VIRTUAL TABLE n USING dosfile('n.dat', 'n.layout')");
  }
};

TEST_F(NumberTest, DecimalsTooBigForTheFieldAreRefusedNotWrapped) {
  const struct {
    const char* value;
    const char* column;
    const char* problem;
  } kRefused[] = {
      // Scaled to 10^-5 units these leave 64 bits.
      {"184467440737096", "AMOUNT", "has more than 13 digits before the point"},
      {"92233720368548", "AMOUNT", "has more than 13 digits before the point"},
      {"-92233720368548", "AMOUNT", "has more than 13 digits before the point"},
      {"184467440737096.0", "AMOUNT", "has more than 13 digits before the point"},
      {"123456789012345.0", "FINE", "has more than 2 digits before the point"},
      {"1000", "FINE", "has more than 2 digits before the point"},
  };
  for (const auto& c : kRefused) {
    const std::string sql =
        std::string("INSERT INTO n(") + c.column + ") VALUES (" + c.value + ")";
    const std::string error = Error(sql);
    EXPECT_NE(error.find(std::string("column ") + c.column), std::string::npos) << sql;
    EXPECT_NE(error.find(c.problem), std::string::npos) << sql << ": " << error;
  }
  EXPECT_EQ(FileBytes("n.dat"), "");
  // The largest values of each field are stored exactly.
  Rows(
      "INSERT INTO n(AMOUNT, WHOLE, FINE) VALUES "
      "(9999999999999, 999999999999999999, 99), "
      "('-9999999999999.99999', -999999999999999999, -0.000000000000001)");
  EXPECT_EQ(Rows("SELECT AMOUNT_DIGITS, WHOLE, FINE_DIGITS FROM n"),
            Strings({"9999999999999.00000|999999999999999999|99.000000000000000",
                     "-9999999999999.99999|-999999999999999999|-0.000000000000001"}));
}

// A decimal with more digits than a REAL holds is a REAL like the column's
// other values, so it orders as a number, as in a native table of REALs;
// its exact digits are in the hidden NAME_DIGITS column, which also sets
// them.
TEST_F(NumberTest, LongDecimalsOrderAsNumbersAndKeepTheirDigits) {
  const char* kValues[] = {
      "9999999999999.99999",  "5.5", "-1", "1234567890123.45678", "99999.99999",
      "-1234567890123.45678", "10"};
  Rows("CREATE TABLE r(a REAL)");
  for (const char* value : kValues) {
    Rows(std::string("INSERT INTO n(AMOUNT_DIGITS) VALUES ('") + value + "')");
    Rows(std::string("INSERT INTO r VALUES (") + value + ")");
  }
  EXPECT_EQ(Rows("SELECT DISTINCT typeof(AMOUNT) FROM n"), Strings{"real"});
  EXPECT_EQ(Rows("SELECT AMOUNT_DIGITS FROM n ORDER BY AMOUNT"),
            Strings({"-1234567890123.45678", "-1.00000", "5.50000", "10.00000",
                     "99999.99999", "1234567890123.45678", "9999999999999.99999"}));
  EXPECT_EQ(
      Rows(
          "SELECT group_concat(AMOUNT, ',') FROM (SELECT AMOUNT FROM n ORDER BY AMOUNT)"),
      Rows("SELECT group_concat(a, ',') FROM (SELECT a FROM r ORDER BY a)"));
  EXPECT_EQ(Rows("SELECT min(AMOUNT), max(AMOUNT) FROM n"),
            Rows("SELECT min(a), max(a) FROM r"));
  EXPECT_EQ(
      Rows("SELECT AMOUNT_DIGITS FROM n WHERE AMOUNT = (SELECT max(AMOUNT) FROM n)"),
      Strings{"9999999999999.99999"});
  // SELECT * leaves the hidden column out; UPDATE sets exact digits.
  EXPECT_EQ(Rows("SELECT * FROM n LIMIT 1"), Strings{"10000000000000.0|0|0.0|0|"});
  Rows("UPDATE n SET AMOUNT_DIGITS = '9999999999999.99998' WHERE rowid = 1");
  EXPECT_EQ(One("SELECT AMOUNT_DIGITS FROM n WHERE rowid = 1"), "9999999999999.99998");
}

TEST_F(NumberTest, RealsGoIntoIntegerAndTextColumnsAsSqliteStoresThem) {
  // An integral REAL is that integer; any other is refused.
  Rows("INSERT INTO n(COUNT) VALUES (100.0), (5.0), (-2147483648.0)");
  EXPECT_EQ(Rows("SELECT COUNT, typeof(COUNT) FROM n"),
            Strings({"100|integer", "5|integer", "-2147483648|integer"}));
  const struct {
    const char* value;
    const char* problem;
  } kRefused[] = {
      {"2.5", "is not an integer"},
      {"2147483648.0", "is outside -2147483648..2147483647"},
      {"1e300", "COUNT"},
  };
  for (const auto& c : kRefused)
    EXPECT_NE(Error(std::string("INSERT INTO n(COUNT) VALUES (") + c.value + ")")
                  .find(c.problem),
              std::string::npos)
        << c.value;

  // A REAL into text reads as it does in an ordinary TEXT column.
  Rows("CREATE TABLE native(note TEXT)");
  for (const char* value : {"100.0", "0.5", "-2.25", "1e20", "0.1 + 0.2", "1.0/3"}) {
    Rows(std::string("DELETE FROM native; INSERT INTO native VALUES (") + value + ")");
    Rows(std::string("UPDATE n SET NOTE = ") + value + " WHERE rowid = 1");
    EXPECT_EQ(One("SELECT NOTE FROM n WHERE rowid = 1"), One("SELECT note FROM native"))
        << value;
  }
}

// Reals and unpacked decimals go straight between their bytes and SQL
// values; the bytes must be what their text forms give, and a value that
// does not fit must still be refused with the text form's reason.
TEST_F(NumberTest, RealsAndUnpackedDigitsKeepTheirTextFormsMeaning) {
  std::ofstream("q.layout") << "record Q\n"
                               "SINGLE  real4\n"
                               "DOUBLE  real8\n"
                               "DIGITS  unpacked-decimal(6,2)\n";
  std::ofstream("q.dat");
  Rows("CREATE VIRTUAL TABLE q USING dosfile('q.dat', 'q.layout')");
  Rows(
      "INSERT INTO q VALUES (0.1, 0.1, 1234.5), (16777217.0, 1e300, 0), "
      "(3.4e38, -0.0, 9999.99), (1e-45, 5e-324, 0.01)");
  EXPECT_EQ(Rows("SELECT SINGLE, DOUBLE, DIGITS FROM q"),
            Strings({"0.1|0.1|1234.5", "16777216.0|1.0e+300|0.0", "3.4e+38|0.0|9999.99",
                     "1.0e-45|4.94065645841247e-324|0.01"}));
  const std::string bytes = FileBytes("q.dat");
  ASSERT_EQ(bytes.size(), 4u * 18);
  EXPECT_EQ(bytes.substr(12, 6), "123450");
  EXPECT_EQ(bytes.substr(18 + 12, 6), "000000");
  EXPECT_EQ(bytes.substr(54 + 12, 6), "000001");
  const struct {
    const char* column;
    const char* value;
    const char* problem;
  } kRefused[] = {
      {"SINGLE", "1e39", "is too large for a 4-byte real"},
      {"DIGITS", "-1", "is negative; the field has no sign"},
      {"DIGITS", "10000", "has more than 4 digits before the point"},
      {"DIGITS", "0.125", "has more than 2 decimal places"},
  };
  for (const auto& c : kRefused)
    EXPECT_NE(
        Error(std::string("INSERT INTO q(") + c.column + ") VALUES (" + c.value + ")")
            .find(c.problem),
        std::string::npos)
        << c.column << " " << c.value;
  EXPECT_EQ(FileBytes("q.dat"), bytes);
}

}  // namespace

}  // namespace q9dos
