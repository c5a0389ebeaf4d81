#include <filesystem>
#include <string>

#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

// Another program reads a shared file only while it is shorter than 2^31
// bytes, so no append may take it there. The file is sparse: it holds
// 14,316,556 records of which only the first 2,500 have bytes.
TEST_F(SqlTest, AppendsKeepASharedFileBelowTwoGigabytes) {
  std::filesystem::resize_file(dir_ / "customers.dat", 2147483400);
  CreateCustomers();
  Rows("BEGIN; INSERT INTO c(ID) VALUES (1)");
  EXPECT_EQ(One("SELECT last_insert_rowid()"), "2147483401");
  EXPECT_NE(
      Error("INSERT INTO c(ID) VALUES (2)")
          .find("customers.dat: appending would take the file to 2147483700 bytes; "
                "a file shared with other programs must stay below 2147483648 bytes"),
      std::string::npos);
  Rows("COMMIT");
  EXPECT_EQ(std::filesystem::file_size(dir_ / "customers.dat"), 2147483550u);
  EXPECT_EQ(One("SELECT ID FROM c WHERE rowid = 2147483401"), "1");
  EXPECT_NE(Error("INSERT INTO c(ID) VALUES (3)").find("must stay below"),
            std::string::npos);
}

}  // namespace

}  // namespace q9dos
