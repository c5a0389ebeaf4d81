// Locks and shared appends between real processes. Each child opens the
// file itself, as another program would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "tests/files/file_backend.h"
#include "tests/recops/record_file.h"
#include "tests/support/child_process.h"

namespace q9dos {

namespace {

constexpr uint32_t kAppendRecordLen = 16;

// Opens args[0] shared, takes the lock, says 'L' and keeps the lock until
// told 'u'; says 'U' just before it unlocks.
int HoldTheLock(const std::vector<std::string>& args, ByteChannel& parent) {
  RecordFile f(args[0], 10);
  if (f.Open(kModeShared) != 0) return 1;
  if (f.Call(OP_LOCK).error != 0) return 2;
  parent.Send('L');
  if (parent.Receive() != 'u') return 3;
  parent.Send('U');
  return f.Call(OP_UNLOCK).error == 0 ? 0 : 4;
}
const ChildRole kHoldTheLock("HoldTheLock", HoldTheLock);

// Appends args[2] records to args[0] in shared mode as program args[1]:
// programs 0 and 1 retry a refused OP_ADD, the others hold their own lock
// around each OP_ADD.
int AppendRecords(const std::vector<std::string>& args, ByteChannel&) {
  const int program = std::stoi(args[1]);
  const int count = std::stoi(args[2]);
  RecordFile f(args[0], kAppendRecordLen);
  if (f.Open(kModeShared) != 0) return 1;
  const bool own_lock = program >= 2;
  for (int s = 0; s < count; ++s) {
    // Sized for any int; with the counts used the record is 16 bytes.
    char record[48];
    std::snprintf(record, sizeof record, "P%d S%05d -----\n", program, s);
    f.SetRecord(record);
    for (;;) {
      if (own_lock && f.Call(OP_LOCK).error != 0) return 2;
      const int rc = f.Call(OP_ADD).error;
      if (own_lock && f.Call(OP_UNLOCK).error != 0) return 3;
      if (rc == 0) break;
      if (rc != kErrAccessDenied) return 4;
      std::this_thread::yield();
    }
  }
  return 0;
}
const ChildRole kAppendRecords("AppendRecords", AppendRecords);

class LockingProcessTest : public ::testing::Test {
 protected:
  LockingProcessTest() { files_.Put("SHARED.DAT", "ABCDEFGHIJKLMNOPQRSTUVWXY"); }

  std::string Path() const { return files_.Path("SHARED.DAT"); }

  PlatformBackend files_;
};

TEST_F(LockingProcessTest, LockWaitsUntilTheOtherProcessReleases) {
  ChildProcess holder(kHoldTheLock, {Path()});
  ASSERT_EQ(holder.channel().Receive(), 'L') << "the holder ended with " << holder.Join();

  RecordFile f(Path(), 10);
  ASSERT_EQ(f.Open(kModeShared), 0);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    holder.channel().Send('u');
  });
  EXPECT_EQ(f.Call(OP_LOCK).error, 0);
  EXPECT_TRUE(holder.channel().Ready()) << "granted only after the child let go";
  EXPECT_EQ(Field(f.Fcb()->lock_depth), 1);
  releaser.join();
  EXPECT_EQ(holder.Join(), 0);
  EXPECT_EQ(f.Call(OP_UNLOCK).error, 0);
}

TEST_F(LockingProcessTest, LockWaitHonoursItsLimit) {
  ChildProcess holder(kHoldTheLock, {Path()});
  ASSERT_EQ(holder.channel().Receive(), 'L') << "the holder ended with " << holder.Join();

  RecordFile f(Path(), 10);
  ASSERT_EQ(f.Open(kModeShared), 0);
  for (int32_t limit : {0, -1}) {
    EXPECT_EQ(f.Call(OP_LOCK_WAIT, {static_cast<uint32_t>(limit)}).error,
              kErrSharingViolation)
        << limit;
    EXPECT_EQ(Field(f.Fcb()->lock_depth), 0);
  }
  // Released well inside the 5 seconds: granted.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.channel().Send('u');
  });
  EXPECT_EQ(f.Call(OP_LOCK_WAIT, {5}).error, 0);
  EXPECT_TRUE(holder.channel().Ready());
  EXPECT_EQ(Field(f.Fcb()->lock_depth), 1);
  releaser.join();
  EXPECT_EQ(holder.Join(), 0);
}

TEST_F(LockingProcessTest, SharedWriteFailsAtOnceWhileAnotherProcessLocks) {
  ChildProcess holder(kHoldTheLock, {Path()});
  ASSERT_EQ(holder.channel().Receive(), 'L') << "the holder ended with " << holder.Join();

  RecordFile f(Path(), 10);
  ASSERT_EQ(f.Open(kModeShared), 0);
  f.SetRecord("0123456789");
  EXPECT_EQ(f.Call(OP_ADD).error, kErrAccessDenied);
  EXPECT_EQ(f.Call(OP_PUT_POS, {1}).error, kErrAccessDenied);
  EXPECT_EQ(Field(f.Fcb()->lock_depth), 0);
  EXPECT_EQ(holder.channel().Ask('u'), 'U');
  EXPECT_EQ(holder.Join(), 0);
  EXPECT_EQ(f.Call(OP_ADD).error, 0) << "the lock is free again";
  f.Close();
  EXPECT_EQ(files_.Get("SHARED.DAT"), std::string("ABCDEFGHIJKLMNOPQRSTUVWXY0123456789"));
}

TEST_F(LockingProcessTest, AKilledHolderReleasesTheLock) {
  ChildProcess holder(kHoldTheLock, {Path()});
  ASSERT_EQ(holder.channel().Receive(), 'L') << "the holder ended with " << holder.Join();
  RecordFile f(Path(), 10);
  ASSERT_EQ(f.Open(kModeShared), 0);
  EXPECT_EQ(f.Call(OP_LOCK_WAIT, {0}).error, kErrSharingViolation);
  holder.Kill();
  EXPECT_EQ(holder.Join(), -1);
  EXPECT_EQ(f.Call(OP_LOCK_WAIT, {5}).error, 0);
  EXPECT_EQ(f.Call(OP_UNLOCK).error, 0);
}

// Four programs append kRecordsEach records each to one file in shared
// mode. Two retry a refused OP_ADD; two hold their own lock around each
// OP_ADD. Every record must arrive whole, once, and in its program's order.
TEST_F(LockingProcessTest, ConcurrentAppendsLoseAndTearNothing) {
  constexpr int kProcesses = 4;
  constexpr int kRecordsEach = 2000;
  files_.Put("SHARED.DAT", "");

  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(std::make_unique<ChildProcess>(
        kAppendRecords, std::vector<std::string>{Path(), std::to_string(p),
                                                 std::to_string(kRecordsEach)}));
  }
  for (auto& child : children) EXPECT_EQ(child->Join(), 0);

  const std::string bytes = files_.Get("SHARED.DAT").value_or("");
  ASSERT_EQ(bytes.size(), size_t{kProcesses} * kRecordsEach * kAppendRecordLen);
  std::map<int, int> next_sequence;
  for (size_t at = 0; at < bytes.size(); at += kAppendRecordLen) {
    const std::string record = bytes.substr(at, kAppendRecordLen);
    int p = -1, s = -1;
    char tail[8] = {};
    ASSERT_EQ(std::sscanf(record.c_str(), "P%d S%05d %4s", &p, &s, tail), 3)
        << "torn record at offset " << at << ": " << record;
    ASSERT_EQ(record.back(), '\n') << "at offset " << at;
    ASSERT_EQ(s, next_sequence[p]++) << "process " << p << " at offset " << at;
  }
  for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(next_sequence[p], kRecordsEach);
}

}  // namespace

}  // namespace q9dos
