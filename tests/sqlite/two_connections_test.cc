#include <string>
#include <vector>

#include "sqlite/dos_module.h"
#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

using Strings = std::vector<std::string>;

// A second program on the same file: another connection with its own
// table over customers.dat.
class TwoConnectionsTest : public SqlTest {
 protected:
  void SetUp() override {
    SqlTest::SetUp();
    CreateCustomers();
    ASSERT_EQ(sqlite3_open(":memory:", &other_), SQLITE_OK);
    ASSERT_EQ(RegisterDosFileModule(other_, &context_, nullptr), SQLITE_OK);
    Other("CREATE VIRTUAL TABLE c USING dosfile('customers.dat', 'customers.layout')");
  }
  void TearDown() override {
    sqlite3_close(other_);
    SqlTest::TearDown();
  }
  void Other(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(other_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error != nullptr ? error : "");
    sqlite3_free(error);
  }

  sqlite3* other_ = nullptr;
};

// A commit rewrites whole records, so it first checks, under the file's
// lock, that each still holds what the transaction read: another
// program's change is never written over.
TEST_F(TwoConnectionsTest, ACommitOverAnotherProgramsChangeWritesNothing) {
  Rows(
      "BEGIN; UPDATE c SET STATUS = 2 WHERE rowid IN (1, 301);"
      "INSERT INTO c(ID) VALUES (7)");
  Other("UPDATE c SET BALANCE = 99 WHERE rowid = 301");
  const std::string before = FileBytes();
  const std::string error = Error("COMMIT");
  EXPECT_NE(error.find("the record at position 301 was changed by another program"),
            std::string::npos)
      << error;
  EXPECT_TRUE(FileBytes() == before);
  Rows("ROLLBACK");
  EXPECT_EQ(Rows("SELECT BALANCE, STATUS FROM c WHERE rowid = 301"), Strings{"99.0|0"});
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");

  // Changes of different records both stay.
  Rows("BEGIN; UPDATE c SET STATUS = 2 WHERE rowid = 1");
  Other("UPDATE c SET BALANCE = 98 WHERE rowid = 301");
  Rows("COMMIT");
  EXPECT_EQ(Rows("SELECT rowid, BALANCE, STATUS FROM c WHERE rowid IN (1, 301)"),
            Strings({"1|5245.62|2", "301|98.0|0"}));
}

// A transaction that read a record, which another program then changed,
// fails at COMMIT even when it writes another record, or writes the record
// from what it read: the read counts as much as the write.
TEST_F(TwoConnectionsTest, ACommitAfterAStaleReadWritesNothing) {
  const struct {
    const char* what;
    const char* read;
    const char* write;
  } kCases[] = {
      {"read-then-update of the same record", "SELECT ORDERS FROM c WHERE rowid = 151",
       "UPDATE c SET ORDERS = 41 WHERE rowid = 151"},
      {"a scan, then a write elsewhere", "SELECT sum(ORDERS) FROM c",
       "UPDATE c SET STATUS = 1 WHERE rowid = 1"},
      {"a read, then an append", "SELECT ORDERS FROM c WHERE rowid = 151",
       "INSERT INTO c(ID) VALUES (7)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Rows("BEGIN");
    Rows(c.read);
    Other("UPDATE c SET ORDERS = ORDERS + 1 WHERE rowid = 151");
    Rows(c.write);
    const std::string before = FileBytes();
    const std::string error = Error("COMMIT");
    EXPECT_NE(error.find("the record at position 151 was changed by another program"),
              std::string::npos)
        << error;
    EXPECT_TRUE(FileBytes() == before);
    Rows("ROLLBACK");
  }
  // A transaction that only read leaves nothing behind for the next one.
  Rows("BEGIN; SELECT ORDERS FROM c WHERE rowid = 151; COMMIT");
  Other("UPDATE c SET ORDERS = ORDERS + 1 WHERE rowid = 151");
  Rows("SELECT count(*) FROM c");
  Rows("BEGIN; UPDATE c SET STATUS = 1 WHERE rowid = 1; COMMIT");
  EXPECT_EQ(One("SELECT STATUS FROM c WHERE rowid = 1"), "1");
}

// Rows this transaction appends show after the file's records as they are
// now, also when another program appended since: no rowid twice, none
// hidden, and UPDATE and point reads use the same numbering as scans.
TEST_F(TwoConnectionsTest, AppendsOfAnotherProgramShowBeforeThisTransactionsAppends) {
  Rows("BEGIN; INSERT INTO c(ID) VALUES (7001)");
  Other("INSERT INTO c(ID) VALUES (8001)");
  const Strings both{"375001|8001", "375151|7001"};
  EXPECT_EQ(Rows("SELECT rowid, ID FROM c WHERE rowid > 374851"), both);
  EXPECT_EQ(Rows("SELECT rowid, ID FROM c WHERE rowid > 374851 ORDER BY rowid DESC"),
            Strings({both[1], both[0]}));
  EXPECT_EQ(Rows("SELECT count(*), count(DISTINCT rowid) FROM c"), Strings{"2502|2502"});
  Rows("INSERT INTO c(ID) VALUES (7002)");
  Rows("UPDATE c SET STATUS = 5 WHERE ID IN (7001, 8001)");
  EXPECT_EQ(Rows("SELECT ID, STATUS FROM c WHERE rowid = 375151"), Strings{"7001|5"});
  EXPECT_EQ(Rows("SELECT ID, STATUS FROM c WHERE rowid = 375301"), Strings{"7002|0"});
  Other("INSERT INTO c(ID) VALUES (8002)");
  Rows("COMMIT");
  EXPECT_EQ(
      Rows("SELECT rowid, ID, STATUS FROM c WHERE rowid > 374851"),
      Strings({"375001|8001|5", "375151|8002|0", "375301|7001|5", "375451|7002|0"}));
}

}  // namespace

}  // namespace q9dos
