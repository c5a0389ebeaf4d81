#include <string>
#include <vector>

#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

// A database made by someone else may carry views and triggers that name
// dosfile tables. With trusted_schema on (the default of the sqlite3 shell
// and of Python) they still may not reach a file: only a statement the
// user types does.
TEST_F(SqlTest, SchemaObjectsCannotReachAFile) {
  CreateCustomers();
  const std::string before = FileBytes();
  Rows("PRAGMA trusted_schema = ON");
  Rows(
      "CREATE TABLE audit(x);"
      "CREATE TRIGGER append_on_audit AFTER INSERT ON audit BEGIN "
      "  INSERT INTO c(ID) VALUES (666); END;"
      "CREATE TRIGGER rewrite_on_audit AFTER UPDATE ON audit BEGIN "
      "  UPDATE c SET STATUS = 9 WHERE rowid = 1; END");
  const char* kUses[] = {
      "CREATE VIEW report AS SELECT * FROM dosfile('customers.dat', "
      "'customers.layout'); SELECT * FROM report",
      "CREATE VIEW table_view AS SELECT ID FROM c; SELECT * FROM table_view",
      "INSERT INTO audit VALUES (1)",
      "UPDATE audit SET x = 2",
  };
  for (const char* sql : kUses) {
    EXPECT_NE(Error(sql).find("unsafe use of virtual table"), std::string::npos) << sql;
    EXPECT_TRUE(FileBytes() == before) << sql;
  }
  EXPECT_EQ(One("SELECT count(*) FROM audit"), "0");
  // Typed directly, both forms still work.
  EXPECT_EQ(One("SELECT count(*) FROM dosfile('customers.dat', 'customers.layout')"),
            "2500");
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");
}

}  // namespace

}  // namespace q9dos
