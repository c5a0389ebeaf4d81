// Locks and shared appends between real processes: POSIX only (Windows has
// no fork). Each child opens the file itself, as another program would.
#ifndef _WIN32

#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "tests/files/file_backend.h"
#include "tests/recops/record_file.h"
#include "tests/support/child_process.h"

namespace {

// A one-way channel of single bytes between parent and child.
class Signal {
 public:
  Signal() { EXPECT_EQ(pipe(fds_), 0); }
  ~Signal() {
    close(fds_[0]);
    close(fds_[1]);
  }
  void Send(char c) { (void)!write(fds_[1], &c, 1); }
  // Blocks until a byte arrives; 0 when the other end went away.
  char Wait() {
    close(fds_[1]);
    fds_[1] = -1;
    char c = 0;
    return read(fds_[0], &c, 1) == 1 ? c : 0;
  }
  // Whether a byte has already arrived, without waiting.
  bool Arrived() {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fds_[0], &set);
    timeval now{0, 0};
    return select(fds_[0] + 1, &set, nullptr, nullptr, &now) == 1;
  }

 private:
  int fds_[2] = {-1, -1};
};

class LockingProcessTest : public ::testing::Test {
 protected:
  LockingProcessTest() { files_.Put("SHARED.DAT", "ABCDEFGHIJKLMNOPQRSTUVWXY"); }

  // A child that opens the file, takes the lock, says so with 'L', and
  // keeps the lock until told to let go ('u' on `release`); it says 'U'
  // just before it unlocks. With `release` null it holds until killed.
  pid_t SpawnHolder(Signal& locked, Signal* release) {
    const std::string path = Path();
    return StartChild([&locked, release, path] {
      RecordFile f(path, 10);
      if (f.Open(kModeShared) != 0) return 1;
      if (f.Call(OP_LOCK).error != 0) return 2;
      locked.Send('L');
      if (release == nullptr) {
        for (;;) pause();
      }
      if (release->Wait() != 'u') return 3;
      locked.Send('U');
      return f.Call(OP_UNLOCK).error == 0 ? 0 : 4;
    });
  }

  std::string Path() const { return files_.Path("SHARED.DAT"); }

  PlatformBackend files_;
};

TEST_F(LockingProcessTest, LockWaitsUntilTheOtherProcessReleases) {
  Signal locked, release;
  const pid_t child = SpawnHolder(locked, &release);
  ASSERT_EQ(locked.Wait(), 'L');

  RecordFile f(Path(), 10);
  ASSERT_EQ(f.Open(kModeShared), 0);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    release.Send('u');
  });
  EXPECT_EQ(f.Call(OP_LOCK).error, 0);
  EXPECT_TRUE(locked.Arrived()) << "granted only after the child let go";
  EXPECT_EQ(Field(f.Fcb()->lock_depth), 1);
  releaser.join();
  EXPECT_EQ(JoinChild(child), 0);
  EXPECT_EQ(f.Call(OP_UNLOCK).error, 0);
}

TEST_F(LockingProcessTest, LockWaitHonoursItsLimit) {
  Signal locked, release;
  const pid_t child = SpawnHolder(locked, &release);
  ASSERT_EQ(locked.Wait(), 'L');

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
    release.Send('u');
  });
  EXPECT_EQ(f.Call(OP_LOCK_WAIT, {5}).error, 0);
  EXPECT_TRUE(locked.Arrived());
  EXPECT_EQ(Field(f.Fcb()->lock_depth), 1);
  releaser.join();
  EXPECT_EQ(JoinChild(child), 0);
}

TEST_F(LockingProcessTest, SharedWriteFailsAtOnceWhileAnotherProcessLocks) {
  Signal locked, release;
  const pid_t child = SpawnHolder(locked, &release);
  ASSERT_EQ(locked.Wait(), 'L');

  RecordFile f(Path(), 10);
  ASSERT_EQ(f.Open(kModeShared), 0);
  f.SetRecord("0123456789");
  EXPECT_EQ(f.Call(OP_ADD).error, kErrAccessDenied);
  EXPECT_EQ(f.Call(OP_PUT_POS, {1}).error, kErrAccessDenied);
  EXPECT_EQ(Field(f.Fcb()->lock_depth), 0);
  release.Send('u');
  EXPECT_EQ(JoinChild(child), 0);
  EXPECT_EQ(f.Call(OP_ADD).error, 0) << "the lock is free again";
  f.Close();
  EXPECT_EQ(files_.Get("SHARED.DAT"),
            std::string("ABCDEFGHIJKLMNOPQRSTUVWXY0123456789"));
}

TEST_F(LockingProcessTest, AKilledHolderReleasesTheLock) {
  Signal locked;
  const pid_t child = SpawnHolder(locked, nullptr);
  ASSERT_EQ(locked.Wait(), 'L');
  RecordFile f(Path(), 10);
  ASSERT_EQ(f.Open(kModeShared), 0);
  EXPECT_EQ(f.Call(OP_LOCK_WAIT, {0}).error, kErrSharingViolation);
  kill(child, SIGKILL);
  EXPECT_EQ(JoinChild(child), -1);
  EXPECT_EQ(f.Call(OP_LOCK_WAIT, {5}).error, 0);
  EXPECT_EQ(f.Call(OP_UNLOCK).error, 0);
}

// Four programs append 2,000 records each to one file in shared mode. Two
// retry a refused OP_ADD; two hold their own lock around each OP_ADD. Every
// record must arrive whole, once, and in its program's order.
TEST_F(LockingProcessTest, ConcurrentAppendsLoseAndTearNothing) {
  constexpr int kProcesses = 4;
  constexpr int kRecordsEach = 2000;
  constexpr uint32_t kRecordLen = 16;
  files_.Put("SHARED.DAT", "");
  const std::string path = Path();

  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(StartChild([p, path] {
      RecordFile f(path, kRecordLen);
      if (f.Open(kModeShared) != 0) return 1;
      const bool own_lock = p >= 2;
      for (int s = 0; s < kRecordsEach; ++s) {
        char record[kRecordLen + 1];
        std::snprintf(record, sizeof record, "P%d S%05d -----\n", p, s);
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
    }));
  }
  for (pid_t child : children) EXPECT_EQ(JoinChild(child), 0);

  const std::string bytes = files_.Get("SHARED.DAT").value_or("");
  ASSERT_EQ(bytes.size(), size_t{kProcesses} * kRecordsEach * kRecordLen);
  std::map<int, int> next_sequence;
  for (size_t at = 0; at < bytes.size(); at += kRecordLen) {
    const std::string record = bytes.substr(at, kRecordLen);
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

#endif  // _WIN32
