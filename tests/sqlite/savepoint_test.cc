#include <string>
#include <vector>

#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

using Strings = std::vector<std::string>;

// The savepoint that opens a transaction holds every write of it: rolling
// back to it drops them all, and releasing it afterwards writes nothing.
TEST_F(SqlTest, RollingBackToTheOpeningSavepointDropsEveryWrite) {
  CreateCustomers();
  const std::string before = FileBytes();
  const char* kWrites[] = {
      "INSERT INTO c(ID) VALUES (1)",
      "UPDATE c SET STATUS = 7 WHERE rowid = 1",
      "INSERT INTO c(ID) VALUES (1); UPDATE c SET STATUS = 7 WHERE rowid IN (1, 375001)",
  };
  for (const char* write : kWrites) {
    Rows(std::string("SAVEPOINT s; ") + write + "; ROLLBACK TO s");
    EXPECT_EQ(Rows("SELECT count(*), sum(STATUS = 7) FROM c"), Strings{"2500|0"})
        << write;
    Rows("RELEASE s");
    EXPECT_TRUE(FileBytes() == before) << write;
  }
  // Nested: rolling back to the outer savepoint drops the inner one's
  // writes too, and the transaction goes on from there.
  Rows(
      "SAVEPOINT outer_sp; INSERT INTO c(ID) VALUES (1); SAVEPOINT inner_sp;"
      "INSERT INTO c(ID) VALUES (2); ROLLBACK TO outer_sp; INSERT INTO c(ID) VALUES (3);"
      "RELEASE outer_sp");
  EXPECT_EQ(Rows("SELECT rowid, ID FROM c WHERE rowid > 374851"), Strings{"375001|3"});
  EXPECT_EQ(FileBytes().size(), before.size() + kCustomerLength);
}

}  // namespace

}  // namespace q9dos
