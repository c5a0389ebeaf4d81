// Readers beside another program's commits: every statement sees all of a
// commit or none of it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "layout/session/driver_location.h"
#include "sqlite/dos_module.h"
#include "tests/sqlite/sql_fixture.h"
#include "tests/support/child_process.h"

namespace q9dos {

namespace {

namespace fs = std::filesystem;

// args: folder, commits. Each commit sets every STATUS to its number (mod
// 3) and adds 2,500 records: a reader that sees part of it sees two
// STATUS values, or a count that is no multiple of 2,500.
int CommitInLoop(const std::vector<std::string>& args, ByteChannel& parent) {
  fs::current_path(args[0]);
  DriverLibrary driver;
  std::string why;
  if (DriverLibrary::Load((fs::path(Q9_BINARY_DIR) / kDefaultDriverName).string(),
                          &driver, &why) != 0)
    return 2;
  DosModuleContext context;
  context.dos = driver.Entry();
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
      RegisterDosFileModule(db, &context, nullptr) != SQLITE_OK ||
      sqlite3_exec(db,
                   "CREATE VIRTUAL TABLE c USING dosfile('customers.dat', "
                   "'customers.layout')",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    return 3;
  parent.Send('g');
  const int commits = std::stoi(args[1]);
  for (int k = 1; k <= commits; ++k) {
    const std::string sql = "BEGIN; UPDATE c SET STATUS = " + std::to_string(k % 3) +
                            "; INSERT INTO c(ID, STATUS) SELECT ID + " +
                            std::to_string(k * 100000) + ", " + std::to_string(k % 3) +
                            " FROM c LIMIT 2500; COMMIT";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return 4;
  }
  sqlite3_close(db);
  parent.Send('d');
  return 0;
}
const ChildRole kCommitInLoop("SqlCommitInLoop", CommitInLoop);

TEST_F(SqlTest, ReadersSeeAllOfAnotherProgramsCommitOrNone) {
  CreateCustomers();
  Rows("UPDATE c SET STATUS = 0");
  ChildProcess writer(kCommitInLoop, {dir_.string(), "6"});
  ASSERT_EQ(writer.channel().Receive(), 'g');
  int looks = 0;
  std::vector<std::string> torn;
  while (!writer.channel().Ready()) {
    const std::vector<std::string> rows =
        Rows("SELECT count(*) % 2500, count(DISTINCT STATUS) FROM c");
    ++looks;
    if (rows.empty() || rows[0] != "0|1") torn.push_back(rows.empty() ? "" : rows[0]);
  }
  EXPECT_EQ(writer.Join(), 0);
  EXPECT_TRUE(torn.empty()) << torn.size() << " of " << looks
                            << " looks saw part of a commit, the first: " << torn[0];
  EXPECT_EQ(Rows("SELECT count(*), count(DISTINCT STATUS) FROM c"),
            std::vector<std::string>{"17500|1"});
}

}  // namespace

}  // namespace q9dos
