// Random statements, the same on a dosfile table and on a native SQLite
// table holding the same rows, compared result by result.
//
// Two programs share each: connections A and B each have their own dosfile
// table over one DOS file, and their own connection to one native database
// (WAL, so that a reader sees the last commit, as a reader of the DOS file
// does). One connection at a time runs a transaction, with savepoints,
// rollbacks to them, releases, COMMIT and ROLLBACK, while the other reads.
// A native INSERT takes the rowid the dosfile INSERT answered, so rowids
// compare too. The seed is fixed; a mismatch prints the statements so far.
#include <sqlite3.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sqlite/dos_module.h"
#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

constexpr char kColumns[] = "ID, QTY, PRICE, NAME, FLAG";
constexpr int kRecordLength = 4 + 2 + 5 + 8 + 1;

struct Outcome {
  bool ok = true;
  std::vector<std::string> rows;
  std::string error;
};

Outcome RunSql(sqlite3* db, const std::string& sql) {
  Outcome outcome;
  const char* rest = sql.c_str();
  while (*rest != 0 && outcome.ok) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, rest, -1, &statement, &rest) != SQLITE_OK) {
      outcome.ok = false;
      outcome.error = sqlite3_errmsg(db);
      break;
    }
    if (statement == nullptr) continue;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        row +=
            (c > 0 ? "|" : "") +
            std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
      }
      outcome.rows.push_back(row);
    }
    if (rc != SQLITE_DONE) {
      outcome.ok = false;
      outcome.error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
  }
  return outcome;
}

class DifferentialTest : public SqlTest {
 protected:
  void SetUp() override {
    SqlTest::SetUp();
    std::ofstream("d.layout") << "record D\n"
                                 "ID     long\n"
                                 "QTY    short\n"
                                 "PRICE  packed-decimal(9,2)\n"
                                 "NAME   string(8)\n"
                                 "FLAG   byte\n";
    std::ofstream("d.dat");
    for (int side = 0; side < 2; ++side) {
      dos_[side] = side == 0 ? db_ : nullptr;
      if (side == 1) {
        ASSERT_EQ(sqlite3_open(":memory:", &dos_[side]), SQLITE_OK);
        ASSERT_EQ(RegisterDosFileModule(dos_[side], &context_, nullptr), SQLITE_OK);
      }
      ASSERT_TRUE(
          RunSql(dos_[side], "CREATE VIRTUAL TABLE t USING dosfile('d.dat', 'd.layout')")
              .ok);
      ASSERT_EQ(sqlite3_open("native.db", &native_[side]), SQLITE_OK);
      sqlite3_busy_timeout(native_[side], 2000);
    }
    ASSERT_TRUE(
        RunSql(
            native_[0],
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; CREATE TABLE t(ID INTEGER, "
            "QTY INTEGER, PRICE REAL, NAME TEXT, FLAG INTEGER)")
            .ok);
  }
  void TearDown() override {
    sqlite3_close(dos_[1]);
    for (sqlite3* db : native_) sqlite3_close(db);
    SqlTest::TearDown();
  }

  int Pick(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
  }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  std::string Price() {
    const int cents = Pick(0, 999999);
    return std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
           std::to_string(cents % 10);
  }
  std::string Name() {
    std::string name;
    for (int i = Pick(1, 8); i > 0; --i) name += static_cast<char>('a' + Pick(0, 5));
    return "'" + name + "'";
  }
  // A rowid near the records: one of them, or just off one, or past them.
  std::string Rowid() {
    const int record = Pick(0, records_ + 2);
    return std::to_string(record * kRecordLength + 1 +
                          (Chance(10) ? Pick(1, kRecordLength - 1) : 0));
  }
  std::string Condition() {
    switch (Pick(0, 7)) {
      case 0:
        return "rowid = " + Rowid();
      case 1:
        return "rowid > " + Rowid();
      case 2:
        return "rowid >= " + Rowid() + " AND rowid < " + Rowid();
      case 3:
        return "ID < " + std::to_string(Pick(-1000, 1000));
      case 4:
        return "NAME LIKE '" + std::string(1, static_cast<char>('a' + Pick(0, 5))) + "%'";
      case 5:
        return "QTY BETWEEN " + std::to_string(Pick(0, 500)) + " AND " +
               std::to_string(Pick(500, 1000));
      case 6:
        return "FLAG % 3 = " + std::to_string(Pick(0, 2));
      default:
        return "rowid IN (" + Rowid() + ", " + Rowid() + ")";
    }
  }
  std::string Query() {
    const std::string where = " WHERE " + Condition();
    switch (Pick(0, 5)) {
      case 0:
        return "SELECT rowid, * FROM t" + where;
      case 1:
        return "SELECT count(*), sum(QTY), min(PRICE), max(NAME), total(PRICE) FROM t" +
               where;
      case 2:
        return "SELECT rowid, ID FROM t" + where + " ORDER BY rowid DESC LIMIT 5";
      case 3:
        return "SELECT rowid, PRICE FROM t ORDER BY PRICE, rowid LIMIT 7";
      case 4:
        return "SELECT count(*) FROM t a JOIN t b ON a.ID = b.ID AND a.rowid < b.rowid "
               "WHERE a." +
               Condition();
      default:
        return "SELECT FLAG, count(*) FROM t" + where + " GROUP BY FLAG ORDER BY FLAG";
    }
  }
  std::string Update() {
    switch (Pick(0, 3)) {
      case 0:
        return "UPDATE t SET QTY = QTY + " + std::to_string(Pick(-3, 3)) + " WHERE " +
               Condition();
      case 1:
        return "UPDATE t SET PRICE = " + Price() + " WHERE " + Condition();
      case 2:
        return "UPDATE t SET NAME = " + Name() + ", FLAG = (FLAG + 1) % 200 WHERE " +
               Condition();
      default:
        return "UPDATE t SET ID = ID + 1 WHERE rowid IN (SELECT rowid FROM t WHERE " +
               Condition() + " LIMIT 3)";
    }
  }

  // Runs `sql` on both tables of connection `side`; false on a mismatch.
  bool Same(int side, const std::string& sql) {
    log_ += (side == 0 ? "A: " : "B: ") + sql + "\n";
    const Outcome dos = RunSql(dos_[side], sql);
    const Outcome native = RunSql(native_[side], sql);
    EXPECT_EQ(dos.ok, native.ok)
        << "dosfile: " << dos.error << "\nnative: " << native.error;
    EXPECT_EQ(dos.rows, native.rows);
    return dos.ok == native.ok && dos.rows == native.rows;
  }

  // An INSERT on both; the native row takes the rowid the dosfile one got.
  bool Insert(int side) {
    const std::string values = std::to_string(Pick(-1000, 1000)) + ", " +
                               std::to_string(Pick(0, 1000)) + ", " + Price() + ", " +
                               Name() + ", " + std::to_string(Pick(0, 199));
    const std::string sql =
        "INSERT INTO t(" + std::string(kColumns) + ") VALUES (" + values + ")";
    log_ += (side == 0 ? "A: " : "B: ") + sql + "\n";
    const Outcome dos = RunSql(dos_[side], sql);
    EXPECT_TRUE(dos.ok) << dos.error;
    if (!dos.ok) return false;
    const std::string rowid = std::to_string(sqlite3_last_insert_rowid(dos_[side]));
    const Outcome native =
        RunSql(native_[side], "INSERT INTO t(rowid, " + std::string(kColumns) +
                                  ") VALUES (" + rowid + ", " + values + ")");
    EXPECT_TRUE(native.ok) << native.error;
    ++records_;
    return native.ok;
  }

  // One statement of connection `side`'s transaction, or one that begins,
  // ends or marks it.
  bool TransactionStep(int side, std::vector<std::string>* savepoints) {
    const int choice = Pick(0, 99);
    if (choice < 25) return Insert(side);
    if (choice < 45) return Same(side, Update());
    if (choice < 65) return Same(side, Query());
    if (choice < 73) {
      savepoints->push_back("s" + std::to_string(savepoints->size()));
      return Same(side, "SAVEPOINT " + savepoints->back());
    }
    if (choice < 81 && !savepoints->empty()) {
      const size_t keep =
          static_cast<size_t>(Pick(0, static_cast<int>(savepoints->size()) - 1));
      const std::string name = (*savepoints)[keep];
      savepoints->resize(keep + 1);
      return Same(side, "ROLLBACK TO " + name);
    }
    if (choice < 87 && !savepoints->empty()) {
      const size_t keep =
          static_cast<size_t>(Pick(0, static_cast<int>(savepoints->size()) - 1));
      const std::string name = (*savepoints)[keep];
      savepoints->resize(keep);
      return Same(side, "RELEASE " + name);
    }
    if (choice < 94) return Same(1 - side, Query());  // the other program reads
    savepoints->clear();
    return Same(side, Chance(60) ? "COMMIT" : "ROLLBACK");
  }

  sqlite3* dos_[2] = {};
  sqlite3* native_[2] = {};
  std::mt19937 random_{20261213};
  int records_ = 0;
  std::string log_;
};

TEST_F(DifferentialTest, RandomStatementsMatchANativeTable) {
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(Insert(i % 2)) << log_;
  ASSERT_EQ(FileBytes("d.dat").size(), 30u * kRecordLength);
  for (int step = 0; step < 200; ++step) {
    const int side = Pick(0, 1);
    if (sqlite3_get_autocommit(dos_[0]) && sqlite3_get_autocommit(dos_[1])) {
      // No transaction: read, write on its own, or begin one.
      const int choice = Pick(0, 9);
      bool same;
      if (choice < 4) {
        same = Same(side, Query());
      } else if (choice < 6) {
        same = Chance(50) ? Insert(side) : Same(side, Update());
      } else {
        // The transaction runs until it ends; SAVEPOINT may begin it.
        std::vector<std::string> savepoints;
        if (Chance(50)) savepoints.push_back("s0");
        same = Same(side, savepoints.empty() ? "BEGIN" : "SAVEPOINT s0");
        while (same && !sqlite3_get_autocommit(dos_[side]))
          same = TransactionStep(side, &savepoints);
      }
      ASSERT_TRUE(same) << log_;
    }
    ASSERT_EQ(sqlite3_get_autocommit(dos_[side]), sqlite3_get_autocommit(native_[side]))
        << log_;
  }
  // The seed reaches what the test is for.
  for (const char* kind : {"A: ROLLBACK TO", "B: ROLLBACK TO", "RELEASE", "A: COMMIT",
                           "B: COMMIT", "A: ROLLBACK\n", "B: SAVEPOINT s0", "JOIN"})
    EXPECT_NE(log_.find(kind), std::string::npos) << kind;
  // Both end with the same rows.
  for (int side = 0; side < 2; ++side)
    ASSERT_TRUE(Same(side, "SELECT rowid, * FROM t ORDER BY rowid")) << log_;
}

}  // namespace

}  // namespace q9dos
