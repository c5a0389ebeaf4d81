// SQL commits killed at random moments in another process, beside a native
// SQLite database killed the same way: after each kill, a new connection
// must find the file exactly as before the commit or exactly as after it,
// as the native database is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "layout/session/driver_location.h"
#include "sqlite/dos_module.h"
#include "tests/sqlite/sql_fixture.h"
#include "tests/support/kill_rounds.h"

namespace q9dos {

namespace {

namespace fs = std::filesystem;

// Every customer five times over: 50,000 new records in one commit.
constexpr const char* kInsert =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
    "INSERT INTO c(ID, ORDERS, STATUS) SELECT ID + i * 100000, ORDERS, STATUS FROM c, n";
constexpr const char* kUpdate =
    "UPDATE c SET ORDERS = (ORDERS + 1) % 65536, STATUS = (STATUS + 1) % 3";

bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// args: folder, "dos" or "native", the statement. Runs it in a transaction
// and says 'g' just before its COMMIT.
int CommitInChild(const std::vector<std::string>& args, ByteChannel& parent) {
  fs::current_path(args[0]);
  sqlite3* db = nullptr;
  DriverLibrary driver;
  DosModuleContext context;
  if (args[1] == "dos") {
    std::string why;
    if (DriverLibrary::Load((fs::path(Q9_BINARY_DIR) / kDefaultDriverName).string(),
                            &driver, &why) != 0)
      return 2;
    context.dos = driver.Entry();
    if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
        RegisterDosFileModule(db, &context, nullptr) != SQLITE_OK ||
        !Exec(db,
              "CREATE VIRTUAL TABLE c USING dosfile('customers.dat', "
              "'customers.layout')"))
      return 3;
  } else if (sqlite3_open("native.db", &db) != SQLITE_OK) {
    return 3;
  }
  if (!Exec(db, "BEGIN") || !Exec(db, args[2])) {
    fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    return 4;
  }
  parent.Send('g');
  if (!Exec(db, "COMMIT")) return 5;
  parent.Send('d');
  sqlite3_close(db);
  return 0;
}
const ChildRole kCommitInChild("SqlCommitInChild", CommitInChild);

class SqlTorture : public SqlTest {
 protected:
  void SetUp() override {
    SqlTest::SetUp();
    // The native twin: the same rows in a table of a database file.
    CreateCustomers();
    // 10,000 customers, so that an UPDATE of all has much to write.
    Rows(
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
        "i < 3) INSERT INTO c(ID, ORDERS, STATUS) SELECT ID + i * 1000000, ORDERS, "
        "STATUS FROM c, n; COMMIT");
    Rows("ATTACH 'native.db' AS native");
    Rows("CREATE TABLE native.c AS SELECT * FROM main.c");
    Rows("DETACH native");
  }

  // The rows of the DOS file as a new connection sees them (its open puts
  // back a commit that a killed process left), and of the native table.
  std::string DosState() {
    sqlite3_close(db_);
    db_ = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    EXPECT_EQ(RegisterDosFileModule(db_, &context_, nullptr), SQLITE_OK);
    CreateCustomers();
    return FileBytes();
  }
  std::string NativeState() {
    sqlite3* native = nullptr;
    EXPECT_EQ(sqlite3_open("native.db", &native), SQLITE_OK);
    std::string state;
    sqlite3_exec(
        native, "SELECT count(*), total(ORDERS), total(STATUS) FROM c",
        [](void* out, int, char** cells, char**) {
          *static_cast<std::string*>(out) =
              std::string(cells[0]) + "/" + cells[1] + "/" + cells[2];
          return 0;
        },
        &state, nullptr);
    sqlite3_close(native);
    return state;
  }

  // Rounds of `sql` killed at random, each from the same start; returns
  // the figures.
  KillFigures Rounds(const std::string& what, const std::string& sql, bool dos,
                     std::mt19937& random) {
    const std::vector<std::string> args = {dir_.string(), dos ? "dos" : "native", sql};
    auto state = [&] { return dos ? DosState() : NativeState(); };
    const std::string data = FileBytes(), before = state();
    const std::string native_file = FileBytes("native.db");
    // Kills land from when the commit's journal appears to its end.
    const std::string trigger =
        (dir_ / (dos ? "customers.dat.q9journal" : "native.db-journal")).string();
    const auto took = TimeRole(kCommitInChild, args, trigger);
    const std::string after = state();
    EXPECT_TRUE(after != before) << what;
    KillFigures figures{what};
    for (int round = 0; round < TortureRounds(16); ++round) {
      WriteBack("customers.dat", data);
      WriteBack("native.db", native_file);
      figures.killed += KillAtRandom(kCommitInChild, args, took, random, trigger);
      const std::string now = state();
      ++figures.rounds;
      if (now == before)
        ++figures.before;
      else if (now == after)
        ++figures.after;
      else
        ++figures.other;
    }
    WriteBack("customers.dat", data);
    WriteBack("native.db", native_file);
    ReportFigures(figures);
    return figures;
  }

  void WriteBack(const std::string& name, const std::string& bytes) {
    std::error_code ignored;
    fs::remove(dir_ / (name + "-journal"), ignored);
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }
};

TEST_F(SqlTorture, KilledCommitsAreAllOrNothingLikeANativeDatabase) {
  std::mt19937 random(TortureSeed());
  const KillFigures cases[] = {
      Rounds("sql: INSERT 50000 rows, COMMIT (dosfile)", kInsert, true, random),
      Rounds("sql: INSERT 50000 rows, COMMIT (native SQLite)", kInsert, false, random),
      Rounds("sql: UPDATE all 10000 rows, COMMIT (dosfile)", kUpdate, true, random),
      Rounds("sql: UPDATE all 10000 rows, COMMIT (native SQLite)", kUpdate, false,
             random),
  };
  int killed = 0;
  for (const KillFigures& figures : cases) {
    EXPECT_EQ(figures.other, 0) << figures.Line();
    killed += figures.killed;
  }
  EXPECT_GT(killed, 0);
  // And the file takes the next commit.
  DosState();
  Rows(std::string("BEGIN; ") + kUpdate + "; COMMIT");
  EXPECT_EQ(One("SELECT count(*) FROM c"), "10000");
}

}  // namespace

}  // namespace q9dos
