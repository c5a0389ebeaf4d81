// What only the platform's own file services (POSIX or Win32) meet: real
// folders, permissions, files of 4 GiB and more, the record of the
// operating system's error, and on POSIX descriptors kept away from
// standard input and output.
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/os_failure.h"
#include "tests/files/file_backend.h"

namespace {

class PlatformFiles : public ::testing::Test {
 protected:
  PlatformFiles() { files_.Put("A.DAT", "0123456789"); }
  ~PlatformFiles() override {
    for (uint32_t h : open_) __OsCloseFile(h);
  }
  std::string Path(const std::string& leaf) { return files_.Path(leaf); }
  int Open(const std::string& leaf, uint32_t mode, uint32_t* h) {
    *h = 0;
    int rc = __OsOpenFile(Path(leaf).c_str(), h, mode);
    if (rc == kErrNone) open_.push_back(*h);
    return rc;
  }

  PlatformBackend files_;
  ScopedFileServices use_{PlatformFileServices()};
  std::vector<uint32_t> open_;
};

TEST_F(PlatformFiles, PathErrors) {
  std::filesystem::create_directory(files_.folder() / "SUB");
  files_.Put("PLAIN", "x");
  const struct {
    const char* leaf;
    int rc;
    const char* why;
  } kCases[] = {
      {"MISSING.DAT", kErrFileNotFound, "missing file"},
      {"NODIR/A.DAT", kErrPathNotFound, "missing folder"},
      {"PLAIN/A.DAT", kErrPathNotFound, "a file used as a folder"},
      {"SUB", kErrAccessDenied, "a folder as a file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    uint32_t h = 0;
    EXPECT_EQ(Open(c.leaf, 0x40, &h), c.rc);
    EXPECT_EQ(Open(c.leaf, 0x42, &h), c.rc);
    EXPECT_EQ(__OsDeleteFile(Path(c.leaf).c_str()), c.rc);
    if (c.rc != kErrFileNotFound) {
      EXPECT_EQ(__OsCreateFile(Path(c.leaf).c_str(), &h, 0), c.rc);
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(files_.folder() / "SUB"));
}

TEST_F(PlatformFiles, FailuresRecordTheOsError) {
  uint32_t h = 0;
  ASSERT_EQ(Open("MISSING.DAT", 0x40, &h), kErrFileNotFound);
  const OsFailure failure = LastOsFailure();
  EXPECT_EQ(failure.host_error, kErrFileNotFound);
  EXPECT_NE(failure.os_error, 0);
  EXPECT_NE(std::strstr(failure.path, "MISSING.DAT"), nullptr);
  EXPECT_NE(failure.call[0], '\0');
  EXPECT_GT(failure.line, 0);
}

TEST_F(PlatformFiles, ReadOnlyFileRefusesWriteAccess) {
  const auto path = files_.folder() / "A.DAT";
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  if (std::ofstream(path, std::ios::app)) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    GTEST_SKIP() << "this process may write read-only files (running as "
                    "root?), so permissions cannot be tested";
  }
  uint32_t h = 0;
  EXPECT_EQ(Open("A.DAT", 0x42, &h), kErrAccessDenied);
  EXPECT_EQ(Open("A.DAT", 0x41, &h), kErrAccessDenied);
  EXPECT_EQ(Open("A.DAT", 0x40, &h), kErrNone);
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// A file of 4 GiB or more: its length cannot be told in 32 bits, and no
// operation may reach, let alone overwrite, the bytes from 4 GiB on.
TEST_F(PlatformFiles, FilesOfFourGigabytesAndMore) {
  const auto path = files_.folder() / "BIG.DAT";
  files_.Put("BIG.DAT", "");
  std::error_code error;
  std::filesystem::resize_file(path, (uint64_t{1} << 32) + 10, error);
  if (error) GTEST_SKIP() << "no sparse 4 GiB file here: " << error.message();
  uint32_t h = 0;
  ASSERT_EQ(Open("BIG.DAT", 0x42, &h), kErrNone);
  uint32_t len = 0;
  EXPECT_EQ(__OsGetFileLen(h, &len), kErrNotSupported);
  EXPECT_EQ(len, 0xFFFFFFFFu);
  EXPECT_EQ(__OsSeekFile(h, 0, kSeekFromEnd), kErrInvalidParameter);
  ASSERT_EQ(__OsSeekFile(h, 0xFFFFFFF0, kSeekFromStart), kErrNone);
  char buf[32];
  uint32_t got = 0;
  EXPECT_EQ(__OsReadFile(h, 32, buf, &got), kErrNone);
  EXPECT_EQ(got, 15u) << "a read stops at the last expressible position";
  uint32_t put = 0;
  EXPECT_EQ(__OsWriteFile(h, 1, "x", &put), kErrInvalidParameter);
  EXPECT_EQ(std::filesystem::file_size(path), (uint64_t{1} << 32) + 10);
}

#if !defined(_WIN32)
TEST_F(PlatformFiles, DataFilesNeverUseStandardDescriptors) {
  const int saved = dup(0);
  ASSERT_GE(saved, 0);
  close(0);
  uint32_t h = 0;
  const int rc = Open("A.DAT", 0x40, &h);
  const bool zero_taken = fcntl(0, F_GETFD) != -1;
  dup2(saved, 0);
  close(saved);
  ASSERT_EQ(rc, kErrNone);
  EXPECT_FALSE(zero_taken) << "the file landed on descriptor 0";
  char buf[4];
  uint32_t got = 0;
  EXPECT_EQ(__OsReadFile(h, 4, buf, &got), kErrNone);
  EXPECT_EQ(got, 4u);
}
#endif  // !defined(_WIN32)

}  // namespace
