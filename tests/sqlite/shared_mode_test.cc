// The default shared mode moves records in blocks: a statement reads the
// file as it was when it started, and a commit writes runs of records.
#include <sqlite3.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runtime/testing/memory_files.h"
#include "sqlite/dos_module.h"
#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

using Strings = std::vector<std::string>;

// Another program appends two records and half of a third while a scan
// forward and one backward are under way: neither shows them, not even
// in the blocks they read afterwards; the next statement shows the whole
// ones.
TEST_F(SqlTest, AStatementSeesTheFileAsItWasWhenItStarted) {
  CreateCustomers();
  const std::string before = FileBytes();
  sqlite3_stmt* forward = nullptr;
  sqlite3_stmt* backward = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT rowid FROM c", -1, &forward, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT rowid FROM c ORDER BY rowid DESC", -1,
                               &backward, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(forward), SQLITE_ROW);
  ASSERT_EQ(sqlite3_step(backward), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(backward, 0), 374851);

  std::ofstream(dir_ / "customers.dat", std::ios::binary | std::ios::app)
      << before.substr(0, 2 * kCustomerLength) << before.substr(0, 60);
  int forward_rows = 1, backward_rows = 1;
  sqlite3_int64 last = 0;
  while (sqlite3_step(forward) == SQLITE_ROW) {
    ++forward_rows;
    last = sqlite3_column_int64(forward, 0);
  }
  while (sqlite3_step(backward) == SQLITE_ROW) ++backward_rows;
  sqlite3_finalize(forward);
  sqlite3_finalize(backward);
  EXPECT_EQ(forward_rows, static_cast<int>(kCustomers));
  EXPECT_EQ(last, 374851);
  EXPECT_EQ(backward_rows, static_cast<int>(kCustomers));

  EXPECT_EQ(Rows("SELECT count(*), max(rowid) FROM c"), Strings{"2502|375151"});
  EXPECT_EQ(One("SELECT rowid FROM c ORDER BY rowid DESC LIMIT 1"), "375151");
}

class CommitWritesTest : public SqlTest {
 protected:
  MemoryFiles files_;
  ScopedFileServices use_{files_};
};

// Neighbouring rewritten records go out in one host write, and appended
// records many to a write (a 64 KiB block holds 436 of these 150-byte
// records), with every record's last bytes.
TEST_F(CommitWritesTest, ACommitWritesRunsOfRecords) {
  const std::string before = FileBytes();
  files_.Put((dir_ / "customers.dat").string(), before);
  files_.Put("customers.dat", before);
  CreateCustomers();
  Rows(
      "BEGIN; UPDATE c SET STATUS = 7 WHERE rowid IN (1, 151, 301);"
      "INSERT INTO c(ID) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
      "WHERE i < 1000) SELECT 7000 + i FROM n;"
      "UPDATE c SET STATUS = 8 WHERE ID IN (7001, 8000)");
  files_.ClearLog();
  Rows("COMMIT");
  // Writes of bytes to the data file, not to the commit's journal.
  std::set<uint32_t> journal_handles;
  int writes = 0;
  for (const MemoryCall& call : files_.Calls()) {
    if ((call.service == FileService::kOpen || call.service == FileService::kCreate) &&
        call.name.find(".q9journal") != std::string::npos)
      journal_handles.insert(call.done);
    if (call.service == FileService::kWrite && call.a > 0 &&
        journal_handles.count(call.handle) == 0)
      ++writes;
  }
  EXPECT_EQ(writes, 1 + 3);  // the rewritten run; 1,000 appends in blocks of 436
  EXPECT_EQ(One("SELECT group_concat(STATUS) FROM c WHERE rowid <= 301"), "7,7,7");
  EXPECT_EQ(Rows("SELECT count(*), sum(ID), sum(STATUS = 8) FROM c WHERE rowid > 374851"),
            Strings{"1000|7500500|2"});
  EXPECT_EQ(Rows("SELECT rowid, ID FROM c WHERE rowid IN (375001, 524851)"),
            Strings({"375001|7001", "524851|8000"}));
}

}  // namespace

}  // namespace q9dos
