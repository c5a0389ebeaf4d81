// What only the in-memory services do: the call log, the file store seen
// from outside, and fault injection. The behaviour they share with the
// platform services is checked by the contract suite.
#include "runtime/testing/memory_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "host/file_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

// Every test starts with A.DAT holding ten digits and the in-memory services in force.
class MemoryFilesTest : public ::testing::Test {
 protected:
  MemoryFilesTest() { files_.Put("A.DAT", "0123456789"); }

  // The default mode 0x42 is the one the log test expects to find in the open's first argument.
  uint32_t Open(const char* name = "A.DAT", uint32_t mode = 0x42) {
    uint32_t handle = 0;
    EXPECT_EQ(__OsOpenFile(name, &handle, mode), kErrNone);
    return handle;
  }
  std::string Read(uint32_t handle, uint32_t count, int expect_rc = 0) {
    std::string buf(count, '\0');
    // got starts at 99 so that a read which never sets it would give the wrong length; a failed
    // read is expected to set it to 0, which yields "".
    uint32_t got = 99;
    EXPECT_EQ(__OsReadFile(handle, count, &buf[0], &got), expect_rc);
    buf.resize(got);
    return buf;
  }

  MemoryFiles files_;
  // Declared after files_, so the services are put in force after the store exists and withdrawn
  // before it is destroyed.
  ScopedFileServices use_{files_};
};

TEST_F(MemoryFilesTest, LogsEveryCallWithArgumentsAndResult) {
  uint32_t h = Open();
  EXPECT_GE(h, 0x100u) << "memory handles start at a distinctive value";
  EXPECT_EQ(Read(h, 4), "0123");
  EXPECT_EQ(__OsSeekFile(h, 2, kSeekFromStart), kErrNone);
  EXPECT_EQ(__OsCloseFile(h), kErrNone);
  EXPECT_EQ(__OsCloseFile(h), kErrInvalidHandle);

  const auto& calls = files_.Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].service, FileService::kOpen);
  EXPECT_EQ(calls[0].name, "A.DAT");
  EXPECT_EQ(calls[0].a, 0x42u);
  EXPECT_EQ(calls[0].done, h);
  EXPECT_EQ(calls[1].service, FileService::kRead);
  EXPECT_EQ(calls[1].handle, h);
  EXPECT_EQ(calls[1].a, 4u);
  EXPECT_EQ(calls[1].done, 4u);
  // The log holds open, read, seek, close, close; entry 2 is the seek, which moved the position to
  // 2.
  EXPECT_EQ(calls[2].done, 2u) << "a seek logs the new position";
  EXPECT_EQ(calls[4].result, kErrInvalidHandle);
  EXPECT_EQ(files_.Count(FileService::kClose), 2);
  files_.ClearLog();
  EXPECT_EQ(files_.Count(FileService::kClose), 0);
}

// Writes and truncates log where they acted and what a write transferred,
// so that the log replays the file's changes; a torn write logs the part it
// wrote, a write that failed outright nothing.
TEST_F(MemoryFilesTest, LogsWhereWritesAndTruncatesActed) {
  // Trace: the write at 3 gives 012ab56789 with the position at 5, the torn write puts X at 5, the
  // failed write changes nothing, and truncating at 6 leaves 012abX.
  uint32_t h = Open();
  uint32_t put = 0;
  EXPECT_EQ(__OsSeekFile(h, 3, kSeekFromStart), kErrNone);
  EXPECT_EQ(__OsWriteFile(h, 2, "ab", &put), kErrNone);
  FaultPlan torn(FileService::kWrite, 1, false, kErrWriteFault);
  torn.short_count = 1;
  files_.Fail(torn);
  EXPECT_EQ(__OsWriteFile(h, 3, "XYZ", &put), kErrWriteFault);
  files_.Fail({FileService::kWrite, 1, false, kErrWriteFault});
  // The second argument names which matching call fails, so this plan fails the very next write,
  // and it writes nothing at all.
  EXPECT_EQ(__OsWriteFile(h, 3, "PQR", &put), kErrWriteFault);
  EXPECT_EQ(__OsFileTruncate(h), kErrNone);
  EXPECT_EQ(files_.Get("A.DAT"), "012abX");

  const auto& calls = files_.Calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[2].at, 3u);
  EXPECT_EQ(calls[2].data, "ab");
  EXPECT_EQ(calls[3].at, 5u);
  EXPECT_EQ(calls[3].data, "X");
  EXPECT_EQ(calls[4].data, "");
  EXPECT_EQ(calls[5].service, FileService::kTruncate);
  EXPECT_EQ(calls[5].at, 6u);
}

TEST_F(MemoryFilesTest, StoreIsVisibleFromOutside) {
  uint32_t h = 0;
  ASSERT_EQ(__OsCreateFile("B.DAT", &h, 0), kErrNone);
  uint32_t put = 0;
  ASSERT_EQ(__OsSeekFile(h, 3, kSeekFromStart), kErrNone);
  ASSERT_EQ(__OsWriteFile(h, 2, "xy", &put), kErrNone);
  // Seeking to 3 in the new empty file and then writing 2 bytes makes it 5 bytes long.
  EXPECT_EQ(files_.Get("B.DAT"), std::string("\0\0\0xy", 5))
      << "bytes skipped by a write past the end are zero";
  EXPECT_EQ(files_.OpenHandles(), 1);
  ASSERT_EQ(__OsLockFile(h, 0, 1), kErrNone);
  EXPECT_EQ(files_.HeldLocks(), 1);
  ASSERT_EQ(__OsCloseFile(h), kErrNone);
  EXPECT_EQ(files_.HeldLocks(), 0) << "closing releases the handle's locks";
  EXPECT_EQ(files_.OpenHandles(), 0);
  EXPECT_TRUE(files_.Exists("B.DAT"));
  files_.Remove("B.DAT");
  EXPECT_FALSE(files_.Get("B.DAT").has_value());
  EXPECT_EQ(files_.Names(), std::vector<std::string>{"A.DAT"});
}

TEST_F(MemoryFilesTest, NoInstanceInForceFailsCalls) {
  auto other = std::make_unique<MemoryFiles>();
  ScopedFileServices use(*other);
  // The scope still names the store after it is destroyed, and calls are expected to fail rather
  // than reach it.
  other.reset();
  uint32_t h = 0;
  EXPECT_EQ(__OsOpenFile("A.DAT", &h, 0), kErrGeneralFailure);
}

// Every service can be failed on demand, and the failure reaches the caller
// without the call having any effect.
TEST_F(MemoryFilesTest, EveryServiceCanBeFailed) {
  uint32_t h = Open();
  char buf[4];
  uint32_t n = 0;
  const struct {
    FileService service;
    std::function<int()> call;
  } kCases[] = {
      {FileService::kOpen,
       [&] {
         uint32_t x = 0;
         return __OsOpenFile("A.DAT", &x, 0x40);
       }},
      {FileService::kCreate,
       [&] {
         uint32_t x = 0;
         return __OsCreateFile("C.DAT", &x, 0);
       }},
      {FileService::kRead, [&] { return __OsReadFile(h, 4, buf, &n); }},
      {FileService::kWrite, [&] { return __OsWriteFile(h, 4, "abcd", &n); }},
      {FileService::kSeek, [&] { return __OsSeekFile(h, 5, 0); }},
      {FileService::kCommit, [&] { return __OsCommitFile(h); }},
      {FileService::kRemove, [&] { return __OsDeleteFile("A.DAT"); }},
      {FileService::kTruncate, [&] { return __OsFileTruncate(h); }},
      {FileService::kGetPos, [&] { return __OsGetFilePos(h, &n); }},
      {FileService::kGetLen, [&] { return __OsGetFileLen(h, &n); }},
      {FileService::kLock, [&] { return __OsLockFile(h, 0, 1); }},
      {FileService::kUnlock, [&] { return __OsUnlockFile(h, 0, 1); }},
      {FileService::kClose, [&] { return __OsCloseFile(h); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(FileServiceName(c.service));
    // Clearing first leaves one plan per case, so each plan's fired count reflects only its own
    // call.
    files_.ClearFaults();
    FaultPlan& plan = files_.Fail({c.service, 1, false, kErrDiskFull});
    EXPECT_EQ(c.call(), kErrDiskFull);
    EXPECT_EQ(plan.fired, 1);
    EXPECT_EQ(files_.Calls().back().result, kErrDiskFull);
  }
  // The total of fired faults outlasts ClearFaults, so all 13 cases add up here.
  EXPECT_EQ(files_.FaultsFired(), 13);
  EXPECT_EQ(files_.Get("A.DAT"), "0123456789") << "no failed call had effect";
  EXPECT_FALSE(files_.Exists("C.DAT"));
  // Close comes last in the table because the earlier cases still need h open.
  EXPECT_EQ(files_.OpenHandles(), 0) << "a failed close still frees the handle";
  EXPECT_EQ(__OsCloseFile(h), kErrInvalidHandle);
}

TEST_F(MemoryFilesTest, CountdownPersistAndMatching) {
  uint32_t a = Open("A.DAT", 0x40);
  files_.Put("B.DAT", "bbbb");
  uint32_t b = Open("B.DAT", 0x40);

  // The 2nd matching call fails, once.
  FaultPlan& once = files_.Fail({FileService::kRead, 2, false, kErrReadFault});
  EXPECT_EQ(Read(a, 1), "0");
  // The second read of a fails; the next read picks up at 1, since the failed read did not move
  // the position.
  EXPECT_EQ(Read(a, 1, kErrReadFault), "");
  EXPECT_EQ(Read(a, 1), "1") << "a failed read leaves the position";
  EXPECT_EQ(once.fired, 1);
  files_.ClearFaults();

  // By name: only reads of B.DAT, from the first on, every time.
  FaultPlan by_name;
  by_name.name = "B.DAT";
  by_name.persist = true;
  by_name.error = kErrGeneralFailure;
  FaultPlan& stored = files_.Fail(by_name);
  EXPECT_EQ(Read(a, 1), "2");
  EXPECT_EQ(Read(b, 1, kErrGeneralFailure), "");
  EXPECT_EQ(Read(b, 1, kErrGeneralFailure), "");
  EXPECT_EQ(stored.fired, 2);
  // Fail stores a copy and returns a reference to it, so only that reference sees the fired count.
  EXPECT_EQ(by_name.fired, 0) << "the count lives in the stored plan";
  files_.ClearFaults();

  // By handle and by predicate.
  FaultPlan by_handle;
  by_handle.handle = a;
  by_handle.error = kErrAccessDenied;
  files_.Fail(by_handle);
  EXPECT_EQ(__OsSeekFile(b, 0, 0), kErrNone);
  EXPECT_EQ(__OsSeekFile(a, 0, 0), kErrAccessDenied);
  // The handle plan is still stored when the predicate plan is added; it keeps matching only a.
  FaultPlan by_predicate;
  // For a seek, the logged argument a is the offset, so only the seek to 7 matches.
  by_predicate.match = [](const MemoryCall& c) { return c.a == 7; };
  by_predicate.error = kErrInvalidData;
  files_.Fail(by_predicate);
  EXPECT_EQ(__OsSeekFile(b, 6, 0), kErrNone);
  EXPECT_EQ(__OsSeekFile(b, 7, 0), kErrInvalidData);
}

TEST_F(MemoryFilesTest, ShortAndTornTransfers) {
  uint32_t h = Open();
  FaultPlan short_read;
  short_read.service = FileService::kRead;
  short_read.short_count = 3;
  files_.Fail(short_read);
  // Only the first read is shortened, because the plan does not persist; the position ends at 5.
  EXPECT_EQ(Read(h, 8), "012") << "short read succeeds with fewer bytes";
  EXPECT_EQ(Read(h, 2), "34");

  files_.ClearFaults();
  FaultPlan short_write;
  short_write.service = FileService::kWrite;
  short_write.short_count = 2;
  files_.Fail(short_write);
  uint32_t put = 99;
  // The short write succeeds and writes ab at 5 and 6, leaving the position at 7.
  EXPECT_EQ(__OsWriteFile(h, 4, "abcd", &put), kErrNone);
  EXPECT_EQ(put, 2u);
  EXPECT_EQ(files_.Get("A.DAT"), "01234ab789");

  files_.ClearFaults();
  FaultPlan torn = short_write;
  torn.short_count = 1;
  torn.error = kErrWriteFault;
  files_.Fail(torn);
  put = 99;
  // Only W reaches the file, at 7, moving the position to 8, yet the call still fails.
  EXPECT_EQ(__OsWriteFile(h, 4, "WXYZ", &put), kErrWriteFault);
  EXPECT_EQ(put, 1u) << "a torn write reports what it wrote";
  EXPECT_EQ(files_.Get("A.DAT"), "01234abW89");
  uint32_t pos = 0;
  EXPECT_EQ(__OsGetFilePos(h, &pos), kErrNone);
  EXPECT_EQ(pos, 8u);

  files_.ClearFaults();
  FaultPlan torn_read = torn;
  torn_read.service = FileService::kRead;
  files_.Fail(torn_read);
  // Unlike the torn write, a torn read hands back no bytes and leaves the position at 8, even
  // though its injected error is the write fault.
  EXPECT_EQ(Read(h, 2, kErrWriteFault), "");
  EXPECT_EQ(__OsGetFilePos(h, &pos), kErrNone);
  EXPECT_EQ(pos, 8u);
}

}  // namespace

}  // namespace q9dos
