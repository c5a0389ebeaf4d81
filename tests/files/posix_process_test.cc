// Sharing and locks between real processes, and descriptors kept away from
// standard input and output: POSIX only (Windows has no fork).
#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "tests/files/file_backend.h"
#include "tests/files/sharing_matrix.h"
#include "tests/support/child_process.h"

namespace {


// Every test works on one real file A.DAT through the platform's services, and each child process
// opens it by the same path.
class PosixProcesses : public ::testing::Test {
 protected:
  PosixProcesses() { files_.Put("A.DAT", "0123456789"); }
  std::string Path() { return files_.Path("A.DAT"); }
  uint32_t Open(uint32_t mode) {
    uint32_t h = 0;
    EXPECT_EQ(__OsOpenFile(Path().c_str(), &h, mode), kErrNone);
    return h;
  }

  PlatformBackend files_;
  ScopedFileServices use_{PlatformFileServices()};
};

TEST_F(PosixProcesses, SharingMatrixAcrossProcesses) {
  const std::string path = Path();
  for (int first = 0; first < 15; ++first) {
    const uint32_t held = Open(kMatrixModes[first]);
    // The child tries every second mode and answers with a bit per grant.
    const int granted = InChild([&] {
      int bits = 0;
      for (int second = 0; second < 15; ++second) {
        uint32_t h = 0;
        // The handle is closed before the next mode is tried, so the child's own opens never block
        // each other; only the parent's held open decides each bit.
        if (__OsOpenFile(path.c_str(), &h, kMatrixModes[second]) == kErrNone) {
          bits |= 1 << second;
          __OsCloseFile(h);
        }
      }
      return bits;
    });
    for (int second = 0; second < 15; ++second) {
      EXPECT_EQ((granted >> second) & 1, MatrixAllows(first, second) ? 1 : 0)
          << std::hex << "held 0x" << kMatrixModes[first]
          << " in the parent, then 0x" << kMatrixModes[second] << " in a child";
    }
    EXPECT_EQ(__OsCloseFile(held), kErrNone);
  }
}

TEST_F(PosixProcesses, LocksAcrossProcesses) {
  const std::string path = Path();
  const uint32_t h = Open(0x42);
  ASSERT_EQ(__OsLockFile(h, 0, 1), kErrNone);
  auto child_locks = [&](uint32_t offset) {
    return InChild([&] {
      uint32_t c = 0;
      int rc = __OsOpenFile(path.c_str(), &c, 0x42);
      // An open failure is returned as 1000 plus its code so that it cannot be mistaken for the
      // lock's own result.
      return rc != kErrNone ? 1000 + rc : __OsLockFile(c, offset, 1);
    });
  };
  EXPECT_EQ(child_locks(0), kErrSharingViolation);
  EXPECT_EQ(child_locks(1), kErrNone);
  ASSERT_EQ(__OsUnlockFile(h, 0, 1), kErrNone);
  EXPECT_EQ(child_locks(0), kErrNone);
  EXPECT_EQ(__OsCloseFile(h), kErrNone);
}

// A process killed while it holds a lock and a deny-all open leaves nothing
// behind: both are free as soon as it is gone.
TEST_F(PosixProcesses, KilledHolderFreesItsLocksAndSharing) {
  const std::string path = Path();
  int ready[2];
  // The child writes one byte down the pipe only once its open and its lock are in place.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    uint32_t c = 0;
    char ok = __OsOpenFile(path.c_str(), &c, 0x12) == kErrNone &&
              __OsLockFile(c, 0, 1) == kErrNone;
    (void)!write(ready[1], &ok, 1);
    // The child never returns into the test; it only ends when it is killed.
    for (;;) pause();
  }
  // The parent closes its write end, so if the child dies before writing, the read below gets end
  // of file instead of hanging.
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_TRUE(ok);
  uint32_t h = 0;
  // Mode 0x12 denies all sharing, so while the child lives this open is refused.
  EXPECT_EQ(__OsOpenFile(path.c_str(), &h, 0x42), kErrSharingViolation);
  kill(pid, SIGKILL);
  int status = 0;
  // The file is only reopened after the kill and the reap have both completed.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_EQ(__OsOpenFile(path.c_str(), &h, 0x12), kErrNone);
  EXPECT_EQ(__OsLockFile(h, 0, 1), kErrNone);
  EXPECT_EQ(__OsCloseFile(h), kErrNone);
}

TEST_F(PosixProcesses, DataFilesNeverUseStandardDescriptors) {
  const int saved = dup(0);
  ASSERT_GE(saved, 0);
  // With descriptor 0 free, it is the lowest one available, so an open that ignored this would
  // land on it.
  close(0);
  uint32_t h = 0;
  const int rc = __OsOpenFile(Path().c_str(), &h, 0x40);
  const bool zero_taken = fcntl(0, F_GETFD) != -1;
  // Standard input is restored before any assertion, so a failed check cannot leave it closed for
  // later tests.
  dup2(saved, 0);
  close(saved);
  ASSERT_EQ(rc, kErrNone);
  EXPECT_FALSE(zero_taken) << "the file landed on descriptor 0";
  char buf[4];
  uint32_t got = 0;
  EXPECT_EQ(__OsReadFile(h, 4, buf, &got), kErrNone);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(__OsCloseFile(h), kErrNone);
}

}  // namespace

#endif  // _WIN32
