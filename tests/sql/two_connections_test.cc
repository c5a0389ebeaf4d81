#include <string>
#include <vector>

#include "sqlite/dos_module.h"
#include "tests/sql/sql_fixture.h"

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
  Rows("BEGIN; UPDATE c SET STATUS = 2 WHERE rowid IN (1, 301);"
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

}  // namespace
