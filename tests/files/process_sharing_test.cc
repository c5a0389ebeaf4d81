// Sharing and locks between real processes, through the platform's file
// services: what one process holds, a second process meets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "tests/files/file_backend.h"
#include "tests/files/sharing_matrix.h"
#include "tests/support/child_process.h"

namespace q9dos {

namespace {

// For each byte received, tries every mode of the matrix on args[0] and
// answers 'o' (granted) or 'x' (refused with 32) for each, in order.
int TryEveryMode(const std::vector<std::string>& args, ByteChannel& parent) {
  while (parent.Receive() != -1) {
    for (uint32_t mode : kMatrixModes) {
      uint32_t h = 0;
      const int rc = __OsOpenFile(args[0].c_str(), &h, mode);
      if (rc == kErrNone) __OsCloseFile(h);
      if (rc != kErrNone && rc != kErrSharingViolation) return rc;
      parent.Send(rc == kErrNone ? 'o' : 'x');
    }
  }
  return 0;
}
const ChildRole kTryEveryMode("TryEveryMode", TryEveryMode);

// Opens args[0] in mode 0x42 and answers the result of locking one byte at
// offset args[1]; the lock is released again at once.
int LockOneByte(const std::vector<std::string>& args, ByteChannel&) {
  uint32_t h = 0;
  if (__OsOpenFile(args[0].c_str(), &h, 0x42) != kErrNone) return 100;
  const uint32_t offset = std::stoul(args[1]);
  const int rc = __OsLockFile(h, offset, 1);
  if (rc == kErrNone) __OsUnlockFile(h, offset, 1);
  __OsCloseFile(h);
  return rc;
}
const ChildRole kLockOneByte("LockOneByte", LockOneByte);

// Opens args[0] denying all, locks its first byte, says 'L' and holds both
// until the channel ends or the process is killed.
int HoldDenyAllAndLock(const std::vector<std::string>& args, ByteChannel& parent) {
  uint32_t h = 0;
  if (__OsOpenFile(args[0].c_str(), &h, 0x12) != kErrNone ||
      __OsLockFile(h, 0, 1) != kErrNone)
    return 1;
  parent.Send('L');
  parent.Receive();
  return 0;
}
const ChildRole kHoldDenyAllAndLock("HoldDenyAllAndLock", HoldDenyAllAndLock);

class ProcessSharing : public ::testing::Test {
 protected:
  ProcessSharing() { files_.Put("A.DAT", "0123456789"); }
  std::string Path() { return files_.Path("A.DAT"); }
  uint32_t Open(uint32_t mode) {
    uint32_t h = 0;
    EXPECT_EQ(__OsOpenFile(Path().c_str(), &h, mode), kErrNone);
    return h;
  }

  PlatformBackend files_;
  ScopedFileServices use_{PlatformFileServices()};
};

TEST_F(ProcessSharing, SharingMatrixAcrossProcesses) {
  ChildProcess child(kTryEveryMode, {Path()});
  for (int first = 0; first < 15; ++first) {
    const uint32_t held = Open(kMatrixModes[first]);
    ASSERT_TRUE(child.channel().Send('?'));
    for (int second = 0; second < 15; ++second) {
      const int answer = child.channel().Receive();
      ASSERT_NE(answer, -1) << "the child ended with " << child.Join();
      EXPECT_EQ(answer, MatrixAllows(first, second) ? 'o' : 'x')
          << std::hex << "held 0x" << kMatrixModes[first] << " in this process, then 0x"
          << kMatrixModes[second] << " in another";
    }
    EXPECT_EQ(__OsCloseFile(held), kErrNone);
  }
  EXPECT_EQ(child.Join(), 0);
}

TEST_F(ProcessSharing, LocksAcrossProcesses) {
  const uint32_t h = Open(0x42);
  ASSERT_EQ(__OsLockFile(h, 0, 1), kErrNone);
  EXPECT_EQ(RunInChild(kLockOneByte, {Path(), "0"}), kErrSharingViolation);
  EXPECT_EQ(RunInChild(kLockOneByte, {Path(), "1"}), kErrNone);
  ASSERT_EQ(__OsUnlockFile(h, 0, 1), kErrNone);
  EXPECT_EQ(RunInChild(kLockOneByte, {Path(), "0"}), kErrNone);
  ASSERT_EQ(__OsLockFile(h, 0, 1), kErrNone);
  EXPECT_EQ(__OsCloseFile(h), kErrNone);
  EXPECT_EQ(RunInChild(kLockOneByte, {Path(), "0"}), kErrNone)
      << "closing the handle released its lock";
}

// A process killed while it holds a lock and a deny-all open leaves nothing
// behind: both are free once it is gone.
TEST_F(ProcessSharing, KilledHolderFreesItsLocksAndSharing) {
  ChildProcess child(kHoldDenyAllAndLock, {Path()});
  ASSERT_EQ(child.channel().Receive(), 'L') << "the child ended with " << child.Join();
  uint32_t h = 0;
  EXPECT_EQ(__OsOpenFile(Path().c_str(), &h, 0x42), kErrSharingViolation);
  child.Kill();
  EXPECT_EQ(child.Join(), -1);
  ASSERT_EQ(__OsOpenFile(Path().c_str(), &h, 0x12), kErrNone);
  EXPECT_EQ(__OsLockFile(h, 0, 1), kErrNone);
  EXPECT_EQ(__OsCloseFile(h), kErrNone);
}

}  // namespace

}  // namespace q9dos
