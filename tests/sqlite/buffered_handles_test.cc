#include <string>
#include <vector>

#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

using Strings = std::vector<std::string>;

// With the driver's buffering on, each open file of a table keeps its own
// window and size. A self-join opens a second one; after a commit written
// through one, the other must not serve the file as it was before.
TEST_F(SqlTest, ABufferedTableSeesItsOwnCommitsThroughEveryOpenFile) {
  CreateCustomers(", options='/QUICKSCAN=ON'");
  const std::string kSelfJoin =
      "SELECT count(*), sum(a.STATUS = 5) FROM c a JOIN c b ON b.rowid = a.rowid";
  EXPECT_EQ(Rows(kSelfJoin), Strings{"2500|0"});
  Rows("INSERT INTO c(ID) VALUES (1)");
  Rows("UPDATE c SET STATUS = 5 WHERE rowid IN (1, 375001)");
  EXPECT_EQ(Rows(kSelfJoin), Strings{"2501|2"});
  for (int i = 0; i < 3; ++i) {
    Rows("INSERT INTO c(ID) VALUES (2)");
    EXPECT_EQ(One("SELECT last_insert_rowid()"), std::to_string(375151 + 150 * i));
    EXPECT_EQ(Rows(kSelfJoin), Strings{std::to_string(2502 + i) + "|2"});
  }
  Rows(
      "BEGIN; INSERT INTO c(ID) VALUES (3); UPDATE c SET STATUS = 6 WHERE rowid = 151;"
      "COMMIT");
  EXPECT_EQ(Rows("SELECT rowid, ID, STATUS FROM c WHERE rowid IN (1, 151, 375001) "
                 "OR rowid > 375451"),
            Strings({"1|100001|5", "151|100002|6", "375001|1|5", "375601|3|0"}));
  EXPECT_EQ(FileBytes().size(), 2505u * kCustomerLength);
}

}  // namespace

}  // namespace q9dos
