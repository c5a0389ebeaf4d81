#include <fstream>
#include <string>
#include <vector>

#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

using Strings = std::vector<std::string>;

TEST_F(SqlTest, InsertAppendsAndAnswersThePosition) {
  CreateCustomers();
  const std::string before = FileBytes();
  Rows(
      "INSERT INTO c(ID, NAME_FIRST, BALANCE, CREDIT_LIMIT, MONTHLY_2) "
      "VALUES (7, 'Zoe', -12.5, 100, 3)");
  EXPECT_EQ(One("SELECT last_insert_rowid()"), "375001");
  const std::string after = FileBytes();
  ASSERT_EQ(after.size(), before.size() + kCustomerLength);
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(Rows("SELECT ID, NAME_FIRST, NAME_LAST, BALANCE, CREDIT_LIMIT, MONTHLY_1, "
                 "MONTHLY_2, BRANCH FROM c WHERE rowid = 375001"),
            Strings{"7|Zoe||-12.5|100|0|3|0"});
  // The record as a cleared record with the values in it: the balance
  // packed with sign D, the branch as ASCII zeros.
  EXPECT_EQ(after.substr(before.size() + 102, 6),
            std::string("\x00\x00\x00\x01\x25\x0d", 6));
  EXPECT_EQ(after.substr(before.size() + 144, 6), "000000");
}

TEST_F(SqlTest, UpdateRewritesOnlyTheChangedColumns) {
  CreateCustomers();
  const std::string before = FileBytes();
  Rows("UPDATE c SET BALANCE = BALANCE + 0.01, STATUS = 2 WHERE ID = 100002");
  const std::string after = FileBytes();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(Rows("SELECT BALANCE, STATUS FROM c WHERE rowid = 151"),
            Strings{"20078.89|2"});
  size_t changed = 0;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) {
      EXPECT_TRUE((i >= 150 + 102 && i < 150 + 108) || i == 150 + 143) << "byte " << i;
      ++changed;
    }
  EXPECT_GT(changed, 0u);
  // A REAL goes into a decimal as the decimal it shows, never in exponent form.
  Rows("UPDATE c SET BALANCE = 11040.0, CREDIT_LIMIT = 2.5e3 WHERE rowid = 301");
  EXPECT_EQ(Rows("SELECT BALANCE, CREDIT_LIMIT FROM c WHERE rowid = 301"),
            Strings{"11040.0|2500"});
  // NULL gives the field's cleared value.
  Rows("UPDATE c SET NAME_LAST = NULL, ORDERS = NULL WHERE rowid = 1");
  EXPECT_EQ(Rows("SELECT NAME_LAST, ORDERS, NAME_FIRST FROM c WHERE rowid = 1"),
            Strings{"|0|Ines"});
}

TEST_F(SqlTest, RefusedWritesLeaveTheFileAsItWas) {
  CreateCustomers();
  const std::string before = FileBytes();
  const struct {
    const char* sql;
    const char* message;
  } kCases[] = {
      {"DELETE FROM c WHERE ID = 100001", "DELETE is refused"},
      {"UPDATE c SET NAME_FIRST = 'Bartholomew-Maximilian' WHERE ID = 100001",
       "column NAME_FIRST (STRING(12)): \"Bartholomew-Maximilian\" is longer than 12"},
      {"UPDATE c SET ORDERS = 70000 WHERE rowid = 1",
       "column ORDERS (USHORT): \"70000\" is outside"},
      {"UPDATE c SET BALANCE = 0.1 + 0.2 WHERE rowid = 1",
       "\"0.30000000000000004\" has more than 2 decimal places"},
      {"UPDATE c SET rowid = 2 WHERE rowid = 1", "cannot change"},
      {"UPDATE c SET BALANCE = 1e20 WHERE rowid = 1", "digits before the point"},
      {"UPDATE c SET KEY = x'00000000' WHERE rowid = 1", "KEY lies over another field"},
      {"INSERT INTO c(rowid, ID) VALUES (5, 1)", "INSERT takes no rowid"},
      // The second row fails, and the first is not written either.
      {"INSERT INTO c(ID, NAME_FIRST) VALUES (1, 'Al'), (2, 'Bartholomew-Maximilian')",
       "longer than 12"},
  };
  for (const auto& c : kCases) {
    const std::string error = Error(c.sql);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.sql << ": " << error;
    EXPECT_EQ(FileBytes(), before) << c.sql;
  }
}

// A layout whose records do not fit the file, or a file that ends in a
// short record, takes no writes: they would land where the file's own
// program reads no record.
TEST_F(SqlTest, WritesThroughALayoutThatDoesNotFitAreRefused) {
  std::ofstream(dir_ / "short.layout") << "record SHORT\nID ulong\nNAME string(55)\n";
  Rows("CREATE VIRTUAL TABLE s USING dosfile('customers.dat', 'short.layout')");
  const std::string before = FileBytes();
  for (const char* sql : {"UPDATE s SET ID = 7", "INSERT INTO s(ID) VALUES (7)"}) {
    const std::string error = Error(sql);
    EXPECT_NE(error.find("375000 bytes are not a whole number of 59-byte records"),
              std::string::npos)
        << sql << ": " << error;
    EXPECT_EQ(FileBytes(), before) << sql;
  }
  // The file's own layout, on a file that ends in a short record.
  std::ofstream(dir_ / "customers.dat", std::ios::binary | std::ios::app) << "torn";
  CreateCustomers();
  const std::string torn = FileBytes();
  const std::string error = Error("UPDATE c SET STATUS = 1 WHERE rowid = 1");
  EXPECT_NE(error.find("has 4 bytes"), std::string::npos) << error;
  EXPECT_EQ(FileBytes(), torn);
}

TEST_F(SqlTest, WritesWaitForTheCommitAndARollbackDropsThem) {
  CreateCustomers();
  const std::string before = FileBytes();
  const int on_hold = std::stoi(One("SELECT sum(STATUS = 1) FROM c"));
  Rows("BEGIN");
  Rows("INSERT INTO c(ID) VALUES (1)");
  Rows("UPDATE c SET STATUS = 1 WHERE ID IN (100001, 1)");
  // The transaction sees its own writes; the file does not have them yet.
  EXPECT_EQ(Rows("SELECT count(*), sum(STATUS = 1) FROM c"),
            Strings{"2501|" + std::to_string(on_hold + 2)});
  EXPECT_EQ(One("SELECT STATUS FROM c WHERE rowid = 375001"), "1");
  EXPECT_EQ(One("SELECT ID FROM c ORDER BY rowid DESC LIMIT 1"), "1");
  EXPECT_EQ(FileBytes(), before);
  Rows("ROLLBACK");
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");

  // A savepoint and a failed statement inside a transaction undo only
  // their own part.
  Rows(
      "BEGIN; INSERT INTO c(ID) VALUES (1); SAVEPOINT s; INSERT INTO c(ID) VALUES (2);"
      "ROLLBACK TO s; INSERT INTO c(ID) VALUES (3)");
  Error("INSERT INTO c(ID, NAME_FIRST) VALUES (4, 'x'), (5, 'Bartholomew-Maximilian')");
  Rows("UPDATE c SET ORDERS = 9 WHERE ID = 3; COMMIT");
  EXPECT_EQ(Rows("SELECT rowid, ID, ORDERS FROM c WHERE rowid > 374851"),
            Strings({"375001|1|0", "375151|3|9"}));
  EXPECT_EQ(FileBytes().size(), before.size() + 2 * kCustomerLength);
  EXPECT_EQ(FileBytes().substr(0, 150), before.substr(0, 150));
}

TEST_F(SqlTest, ScanEndsBeforeARecordThatIsNotWhole) {
  CreateCustomers();
  {
    std::string bytes = FileBytes();
    bytes += std::string(60, 'x');  // an append in progress
    FILE* f = fopen((dir_ / "customers.dat").string().c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");
  EXPECT_EQ(One("SELECT rowid FROM c ORDER BY rowid DESC LIMIT 1"), "374851");
  EXPECT_EQ(Rows("SELECT ID FROM c WHERE rowid = 375001"), Strings{});
}

// Appending after a short record would put the new one off the record
// boundary, where no scan finds it.
TEST_F(SqlTest, InsertIsRefusedAfterARecordThatIsNotWhole) {
  CreateCustomers();
  const std::string whole = FileBytes();
  const auto write_file = [&](const std::string& bytes) {
    FILE* f = fopen((dir_ / "customers.dat").string().c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  };
  const std::string kProblem =
      "customers.dat: 375060 bytes are not a whole number of 150-byte records "
      "(the last record, at position 375001, has 60 bytes)";
  const std::string short_tail = whole + std::string(60, 'x');
  write_file(short_tail);
  EXPECT_NE(Error("INSERT INTO c(ID) VALUES (1)").find(kProblem), std::string::npos);
  EXPECT_TRUE(FileBytes() == short_tail);

  // The short record appears between the INSERT and the COMMIT.
  write_file(whole);
  Rows("BEGIN; INSERT INTO c(ID) VALUES (1)");
  write_file(short_tail);
  EXPECT_NE(Error("COMMIT").find(kProblem), std::string::npos);
  EXPECT_TRUE(FileBytes() == short_tail);
  // The transaction stays open, to be committed again once the file is
  // whole, or rolled back.
  write_file(whole);
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2501");
  Rows("ROLLBACK");
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");
  EXPECT_TRUE(FileBytes() == whole);
}

}  // namespace

}  // namespace q9dos
