// A commit that the host fails part-way puts the file back as it was.
//
// The table runs over the in-memory file services. A transaction that
// rewrites records of the file, appends records and rewrites one of its
// appends is committed once with each host call of the commit failing in
// turn, until a run meets no fault: every failed COMMIT must say so and
// leave the file byte for byte as it was before it.
#include <sqlite3.h>

#include <optional>
#include <string>

#include "host/host_errors.h"
#include "runtime/testing/memory_files.h"
#include "sqlite/dos_module.h"
#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

struct FaultKind {
  const char* name;
  std::optional<FileService> service;  // unset: any call
  int error;
  std::optional<uint32_t> short_count;
};

const FaultKind kKinds[] = {
    {"any call fails (disk full)", std::nullopt, kErrDiskFull, {}},
    {"write torn", FileService::kWrite, kErrWriteFault, 3},
    {"write short", FileService::kWrite, 0, 4},
};

constexpr char kTransaction[] =
    "BEGIN; UPDATE c SET STATUS = 3 WHERE rowid IN (1, 151, 187501, 374851);"
    "INSERT INTO c(ID) VALUES (7001); INSERT INTO c(ID) VALUES (7002);"
    "UPDATE c SET STATUS = 4 WHERE ID = 7001";

class CommitFaultTest : public SqlTest {
 protected:
  void TearDown() override {
    files_.ClearFaults();
    sqlite3_close(db_);
    db_ = nullptr;
    SqlTest::TearDown();
  }

  // A new connection with table c over the in-memory copy of the file.
  void Connect() {
    files_.ClearFaults();
    sqlite3_close(db_);
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_EQ(RegisterDosFileModule(db_, &context_, nullptr), SQLITE_OK);
    CreateCustomers();
  }

  // The name the driver opens for customers.dat, as the services see it.
  std::string OpenedName() {
    for (const MemoryCall& call : files_.Calls())
      if (call.service == FileService::kOpen && call.result == 0) return call.name;
    return "";
  }

  MemoryFiles files_;
  ScopedFileServices use_{files_};
};

TEST_F(CommitFaultTest, AFailedCommitLeavesTheFileAsItWas) {
  const std::string before = FileBytes();
  // The driver may open the name as given or made absolute: both are
  // there, and the log tells which one it opened.
  files_.Put((dir_ / "customers.dat").string(), before);
  files_.Put("customers.dat", before);
  Connect();
  const std::string name = OpenedName();
  ASSERT_FALSE(name.empty());

  for (const FaultKind& kind : kKinds) {
    bool reached_end = false;
    for (int call = 1; call < 200 && !reached_end; ++call) {
      files_.Put(name, before);
      Connect();
      Rows(kTransaction);
      files_.ClearLog();
      FaultPlan plan(kind.service, call, /*keep_failing=*/false, kind.error);
      plan.short_count = kind.short_count;
      const FaultPlan& armed = files_.Fail(plan);
      char* message = nullptr;
      const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, &message);
      const std::string error = message != nullptr ? message : "";
      sqlite3_free(message);
      const std::string where =
          std::string(kind.name) + " at call " + std::to_string(call);
      if (armed.fired == 0) {
        reached_end = true;
        EXPECT_EQ(rc, SQLITE_OK) << where << ": " << error;
        EXPECT_EQ(files_.Get(name)->size(), before.size() + 2 * kCustomerLength) << where;
        continue;
      }
      if (rc == SQLITE_OK) {
        // A fault the driver rode out (a short write it completed): the
        // commit must then be whole.
        EXPECT_EQ(files_.Get(name)->size(), before.size() + 2 * kCustomerLength) << where;
        continue;
      }
      EXPECT_TRUE(files_.Get(name) == before) << where << ": " << error;
      EXPECT_NE(error.find("commit: "), std::string::npos) << where << ": " << error;
      EXPECT_TRUE(error.find("put back as it was") != std::string::npos ||
                  error.find("nothing was written") != std::string::npos)
          << where << ": " << error;
    }
    EXPECT_TRUE(reached_end) << kind.name;
  }
}

}  // namespace

}  // namespace q9dos
