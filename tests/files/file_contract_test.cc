// The contract of the file services (host/file_services.h), run against
// every implementation this build has: the in-memory services everywhere,
// and the platform's own (POSIX or Win32) on files in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "tests/files/file_backend.h"
#include "tests/files/sharing_matrix.h"

namespace q9dos {

namespace {

class FileContract : public ::testing::TestWithParam<BackendKind> {
 protected:
  // The chosen backend's services stay in force for the whole test, and every test starts with
  // A.DAT holding the ten digits "0123456789".
  void SetUp() override {
    backend_ = GetParam().make();
    use_ = std::make_unique<ScopedFileServices>(backend_->Services());
    backend_->Put("A.DAT", "0123456789");
  }
  void TearDown() override {
    // Handles still listed are closed while the backend's services are still in force. The
    // services are put out of force next, and the backend goes last, which for the platform
    // backend removes its folder.
    for (uint32_t h : open_) __OsCloseFile(h);
    use_.reset();
    backend_.reset();
  }

  std::string Path(const std::string& leaf = "A.DAT") { return backend_->Path(leaf); }
  int TryOpen(uint32_t mode, uint32_t* handle, const std::string& leaf = "A.DAT") {
    *handle = 0;
    const int rc = __OsOpenFile(Path(leaf).c_str(), handle, mode);
    if (rc == kErrNone) open_.push_back(*handle);
    return rc;
  }
  uint32_t Open(uint32_t mode, const std::string& leaf = "A.DAT") {
    uint32_t handle = 0;
    EXPECT_EQ(TryOpen(mode, &handle, leaf), kErrNone) << "mode " << mode;
    EXPECT_NE(handle, 0u);
    return handle;
  }
  void Close(uint32_t handle) {
    EXPECT_EQ(__OsCloseFile(handle), kErrNone);
    // Dropping the handle from the list keeps TearDown from closing it a second time.
    open_.erase(std::remove(open_.begin(), open_.end(), handle), open_.end());
  }
  std::string Read(uint32_t handle, uint32_t count) {
    std::string buf(count, '\0');
    // A count of 12345 that survives the call shows the service never set it. The buffer is cut to
    // the count actually read.
    uint32_t got = 12345;
    EXPECT_EQ(__OsReadFile(handle, count, &buf[0], &got), kErrNone);
    buf.resize(got);
    return buf;
  }
  void Write(uint32_t handle, const std::string& bytes) {
    uint32_t put = 12345;
    EXPECT_EQ(
        __OsWriteFile(handle, static_cast<uint32_t>(bytes.size()), bytes.data(), &put),
        kErrNone);
    EXPECT_EQ(put, bytes.size());
  }
  uint32_t Position(uint32_t handle) {
    uint32_t pos = 12345;
    EXPECT_EQ(__OsGetFilePos(handle, &pos), kErrNone);
    return pos;
  }
  uint32_t Length(uint32_t handle) {
    uint32_t len = 12345;
    EXPECT_EQ(__OsGetFileLen(handle, &len), kErrNone);
    return len;
  }

  std::unique_ptr<FileBackend> backend_;
  std::unique_ptr<ScopedFileServices> use_;
  std::vector<uint32_t> open_;
};

TEST_P(FileContract, ReadsAtAndAcrossTheEndReturnFewerBytes) {
  uint32_t h = Open(0x40);
  EXPECT_EQ(Read(h, 4), "0123");
  // From offset 8 of the 10-byte file only "89" is left, and the read leaves the position at 10.
  ASSERT_EQ(__OsSeekFile(h, 8, kSeekFromStart), kErrNone);
  EXPECT_EQ(Read(h, 5), "89") << "across the end";
  EXPECT_EQ(Position(h), 10u);
  EXPECT_EQ(Read(h, 5), "") << "at the end";
  // A seek past the end is allowed; the read there gets nothing and leaves the position at 100.
  ASSERT_EQ(__OsSeekFile(h, 100, kSeekFromStart), kErrNone);
  EXPECT_EQ(Read(h, 5), "") << "beyond the end";
  EXPECT_EQ(Position(h), 100u);
}

TEST_P(FileContract, WritesZeroBytesGapsAndCreate) {
  uint32_t h = 0;
  ASSERT_EQ(__OsCreateFile(Path("NEW.DAT").c_str(), &h, 0), kErrNone);
  open_.push_back(h);
  Write(h, "");
  EXPECT_EQ(Length(h), 0u) << "a zero-byte write writes nothing";
  Write(h, "abc");
  ASSERT_EQ(__OsSeekFile(h, 6, kSeekFromStart), kErrNone);
  Write(h, "z");
  // "abc" fills bytes 0 to 2 and "z" lands at byte 6, so the length is 7 and bytes 3 to 5 are a
  // gap.
  EXPECT_EQ(Length(h), 7u);
  ASSERT_EQ(__OsSeekFile(h, 0, kSeekFromStart), kErrNone);
  EXPECT_EQ(Read(h, 10), std::string("abc\0\0\0z", 7))
      << "create opens for reading too; the gap reads as zeros";
  Close(h);

  // Creating an existing file cuts it to 0.
  ASSERT_EQ(__OsCreateFile(Path("A.DAT").c_str(), &h, 0), kErrNone);
  open_.push_back(h);
  EXPECT_EQ(Length(h), 0u);
  Close(h);
  EXPECT_EQ(backend_->Get("A.DAT"), "");
}

TEST_P(FileContract, TruncateCutsOrExtendsAtThePosition) {
  uint32_t h = Open(0x42);
  ASSERT_EQ(__OsSeekFile(h, 4, kSeekFromStart), kErrNone);
  // A truncate at position 4 cuts the file to "0123" and leaves the position at 4.
  ASSERT_EQ(__OsFileTruncate(h), kErrNone);
  EXPECT_EQ(Length(h), 4u);
  EXPECT_EQ(Position(h), 4u);
  ASSERT_EQ(__OsSeekFile(h, 6, kSeekFromStart), kErrNone);
  // A truncate at 6, past the end, grows the file to 6 bytes with two zero bytes.
  ASSERT_EQ(__OsFileTruncate(h), kErrNone);
  EXPECT_EQ(Length(h), 6u);
  EXPECT_EQ(__OsCommitFile(h), kErrNone);
  Close(h);
  EXPECT_EQ(backend_->Get("A.DAT"), std::string("0123\0\0", 6));
}

TEST_P(FileContract, SeekOrigins) {
  const struct {
    uint32_t from, offset, origin;
    int rc;
    uint32_t pos;
    const char* why;
  } kCases[] = {
      {5, 3, kSeekFromStart, 0, 3, "from the start"},
      {5, 0xFFFFFFFF, kSeekFromStart, 0, 0xFFFFFFFF, "offset from the start is unsigned"},
      {5, static_cast<uint32_t>(-3), kSeekFromCurrent, 0, 2, "back from the current"},
      {5, 4, kSeekFromCurrent, 0, 9, "on from the current"},
      {5, static_cast<uint32_t>(-6), kSeekFromCurrent, kErrInvalidParameter, 5,
       "below 0"},
      {5, static_cast<uint32_t>(-1), kSeekFromEnd, 0, 9, "back from the end"},
      {5, 6, kSeekFromEnd, 0, 16, "beyond the end"},
      {5, static_cast<uint32_t>(-11), kSeekFromEnd, kErrInvalidParameter, 5,
       "below 0 from the end"},
      {0xFFFFFFF0, 0x20, kSeekFromCurrent, kErrInvalidParameter, 0xFFFFFFF0,
       "past 4 GiB"},
      {5, 0, 3, kErrInvalidParameter, 5, "no such origin"},
  };
  // Each case first seeks to its own starting position. On a refused seek the position stays where
  // it was. For example, from 5, moving back by 6 would reach -1, so the seek is refused and the
  // position stays 5. From the end of the 10-byte file, moving back by 1 reaches 9.
  uint32_t h = Open(0x40);
  for (const auto& c : kCases) {
    ASSERT_EQ(__OsSeekFile(h, c.from, kSeekFromStart), kErrNone);
    EXPECT_EQ(__OsSeekFile(h, c.offset, c.origin), c.rc) << c.why;
    EXPECT_EQ(Position(h), c.pos) << c.why;
  }
}

TEST_P(FileContract, WriteThatWouldPassFourGigabytesIsRefusedWhole) {
  uint32_t h = Open(0x42);
  // At offset 0xFFFFFFFF, even a 1-byte write would end past what a 32-bit offset can hold.
  ASSERT_EQ(__OsSeekFile(h, 0xFFFFFFFF, kSeekFromStart), kErrNone);
  uint32_t put = 12345;
  EXPECT_EQ(__OsWriteFile(h, 1, "x", &put), kErrInvalidParameter);
  // The refused write reports 0 bytes written and leaves the length at 10.
  EXPECT_EQ(put, 0u);
  EXPECT_EQ(Length(h), 10u);
}

TEST_P(FileContract, AccessIsEnforcedPerHandle) {
  // Mode 0x40 opens the file for reading and 0x41 for writing only. Each handle is refused what
  // its mode lacks.
  uint32_t reader = Open(0x40);
  uint32_t writer = Open(0x41);
  uint32_t n = 12345;
  char buf[4];
  EXPECT_EQ(__OsWriteFile(reader, 1, "x", &n), kErrAccessDenied);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(__OsFileTruncate(reader), kErrAccessDenied);
  // A commit on a read-only handle succeeds rather than being refused.
  EXPECT_EQ(__OsCommitFile(reader), kErrNone) << "nothing to make durable";
  n = 12345;
  EXPECT_EQ(__OsReadFile(writer, 4, buf, &n), kErrAccessDenied);
  EXPECT_EQ(n, 0u);
  Write(writer, "AB");
  // The writer's "AB" at offset 0 is seen at once through the reader, which is still at position
  // 0.
  EXPECT_EQ(Read(reader, 4), "AB23") << "handles share the file's bytes";
  EXPECT_EQ(backend_->Get("A.DAT"), "AB23456789");
}

TEST_P(FileContract, UnknownHandlesAreRefused) {
  uint32_t h = Open(0x40);
  Close(h);
  uint32_t n = 0;
  char buf[1];
  // Both 0, which no open returns, and a handle that has already been closed are refused by every
  // call.
  for (uint32_t bad : {0u, h}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(__OsCloseFile(bad), kErrInvalidHandle);
    EXPECT_EQ(__OsReadFile(bad, 1, buf, &n), kErrInvalidHandle);
    EXPECT_EQ(__OsWriteFile(bad, 1, "x", &n), kErrInvalidHandle);
    EXPECT_EQ(__OsSeekFile(bad, 0, 0), kErrInvalidHandle);
    EXPECT_EQ(__OsCommitFile(bad), kErrInvalidHandle);
    EXPECT_EQ(__OsFileTruncate(bad), kErrInvalidHandle);
    EXPECT_EQ(__OsGetFilePos(bad, &n), kErrInvalidHandle);
    EXPECT_EQ(__OsGetFileLen(bad, &n), kErrInvalidHandle);
    EXPECT_EQ(__OsLockFile(bad, 0, 1), kErrInvalidHandle);
    EXPECT_EQ(__OsUnlockFile(bad, 0, 1), kErrInvalidHandle);
  }
}

TEST_P(FileContract, OpenAndDeleteErrors) {
  // 777 is overwritten by TryOpen's zeroing, so a handle of 0 here shows a failed open leaves no
  // handle.
  uint32_t h = 777;
  EXPECT_EQ(TryOpen(0x40, &h, "MISSING.DAT"), kErrFileNotFound);
  EXPECT_EQ(h, 0u);
  // Mode bytes the services reject fail with kErrInvalidAccess rather than a sharing error.
  for (uint32_t mode : {0x03u, 0x43u, 0x50u, 0x80u, 0xF2u}) {
    EXPECT_EQ(TryOpen(mode, &h), kErrInvalidAccess) << "mode " << mode;
  }
  EXPECT_EQ(__OsDeleteFile(Path("MISSING.DAT").c_str()), kErrFileNotFound);
  EXPECT_EQ(__OsDeleteFile(Path("A.DAT").c_str()), kErrNone);
  EXPECT_EQ(TryOpen(0x40, &h), kErrFileNotFound);
}

TEST_P(FileContract, OpenFilesAreNeitherDeletedNorCutByAConflictingCreate) {
  // A handle that denies writing blocks both a delete and a create, which would empty the file.
  uint32_t h = Open(0x20);  // read, deny write
  EXPECT_EQ(__OsDeleteFile(Path().c_str()), kErrSharingViolation);
  uint32_t created = 0;
  EXPECT_EQ(__OsCreateFile(Path().c_str(), &created, 0), kErrSharingViolation);
  EXPECT_EQ(backend_->Get("A.DAT"), "0123456789") << "nothing was cut";
  Close(h);
  EXPECT_EQ(__OsDeleteFile(Path().c_str()), kErrNone);
}

// Byte-range locks between two handles of one file, for each pairing of
// read-only, write-only and read/write handles.
TEST_P(FileContract, LocksExcludeOtherHandlesUntilUnlockOrClose) {
  const uint32_t kPairs[][2] = {{0x42, 0x42}, {0x40, 0x40}, {0x40, 0x42},
                                {0x42, 0x40}, {0x41, 0x40}, {0x40, 0x41}};
  for (const auto& pair : kPairs) {
    SCOPED_TRACE(testing::Message() << "modes " << pair[0] << "/" << pair[1]);
    uint32_t a = Open(pair[0]);
    uint32_t b = Open(pair[1]);
    ASSERT_EQ(__OsLockFile(a, 0, 1), kErrNone);
    EXPECT_EQ(__OsLockFile(b, 0, 1), kErrSharingViolation);
    EXPECT_EQ(__OsLockFile(b, 0, 5), kErrSharingViolation) << "overlap";
    // A handle cannot lock a range it already holds.
    EXPECT_EQ(__OsLockFile(a, 0, 1), kErrSharingViolation) << "own range";
    EXPECT_EQ(__OsLockFile(b, 1, 1), kErrNone) << "adjacent range";
    // An unlock must name exactly the range locked and come from the handle that locked it.
    EXPECT_EQ(__OsUnlockFile(a, 0, 2), kErrInvalidParameter) << "not the region locked";
    EXPECT_EQ(__OsUnlockFile(b, 0, 1), kErrInvalidParameter) << "not this handle's lock";
    ASSERT_EQ(__OsUnlockFile(a, 0, 1), kErrNone);
    EXPECT_EQ(__OsLockFile(b, 0, 1), kErrNone) << "free after unlock";
    Close(b);
    // Closing b released its locks on bytes 0 and 1, so a can now take both.
    EXPECT_EQ(__OsLockFile(a, 0, 1), kErrNone) << "free after close";
    EXPECT_EQ(__OsLockFile(a, 1, 1), kErrNone);
    Close(a);
  }
}

TEST_P(FileContract, LockRangesBeyondTheEndAndEmptyOnes) {
  uint32_t a = Open(0x42);
  uint32_t b = Open(0x42);
  // A zero-length range is refused.
  EXPECT_EQ(__OsLockFile(a, 0, 0), kErrInvalidParameter);
  EXPECT_EQ(__OsLockFile(a, 0xFFFFFFFF, 1), kErrNone);
  // This range starts at 0xFFFFFFF0 and covers a's byte at 0xFFFFFFFF, so it conflicts.
  EXPECT_EQ(__OsLockFile(b, 0xFFFFFFF0, 0xFFFFFFFF), kErrSharingViolation);
  // A range far past the last byte of the file can still be locked.
  EXPECT_EQ(__OsLockFile(b, 1000, 10), kErrNone) << "past the end of the data";
}

TEST_P(FileContract, SharingMatrix) {
  // Each of the 15 modes is held in turn, and each second open is closed before the next is tried,
  // so only the held handle can cause a conflict.
  for (int first = 0; first < 15; ++first) {
    const uint32_t held = Open(kMatrixModes[first]);
    for (int second = 0; second < 15; ++second) {
      uint32_t h = 0;
      const int rc = TryOpen(kMatrixModes[second], &h);
      EXPECT_EQ(rc, MatrixAllows(first, second) ? kErrNone : kErrSharingViolation)
          << std::hex << "held 0x" << kMatrixModes[first] << ", then 0x"
          << kMatrixModes[second];
      if (rc == kErrNone) Close(h);
    }
    Close(held);
  }
}

// Each instance is named after its backend, so a failing test names "Memory" or "Platform".
INSTANTIATE_TEST_SUITE_P(All, FileContract, ::testing::ValuesIn(AllBackends()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace q9dos
