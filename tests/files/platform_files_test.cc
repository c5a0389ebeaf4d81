// What only the platform's own file services (POSIX or Win32) meet: real
// folders, permissions, files of 4 GiB and more, the record of the
// operating system's error, and on POSIX descriptors kept away from
// standard input and output.
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <grp.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/files/os_failure.h"
#include "tests/files/file_backend.h"
#include "tests/support/fork_child.h"

namespace q9dos {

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

#if !defined(_WIN32)
// Runs `body` in a forked child that the file permissions bind: as root,
// which may write any file, the child first becomes user and group 65534
// (nobody). Answers what `body` returned, or -1 when the rights could not be
// given up.
int WithoutRootRights(const std::function<int()>& body) {
  constexpr uid_t kNobody = 65534;
  return InChild([&] {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      return -1;
    }
    return body();
  });
}
#endif

TEST_F(PlatformFiles, ReadOnlyFileRefusesWriteAccess) {
  namespace fs = std::filesystem;
  const auto path = files_.folder() / "A.DAT";
  fs::permissions(path,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const uint32_t kModes[] = {0x42, 0x41, 0x40};
  // The answers to the three opens, one byte each.
  const auto open_all = [&] {
    int answers = 0;
    for (uint32_t mode : kModes) {
      uint32_t h = 0;
      const int rc = __OsOpenFile(Path("A.DAT").c_str(), &h, mode);
      if (rc == kErrNone) __OsCloseFile(h);
      answers = answers << 8 | (rc & 0xFF);
    }
    return answers;
  };
#if defined(_WIN32)
  if (std::ofstream(path, std::ios::app)) {
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "this process may write read-only files, so permissions "
                    "cannot be tested";
  }
  const int answers = open_all();
#else
  // The child of a process running as root must still reach the file.
  fs::permissions(files_.folder(), fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add);
  const int answers = WithoutRootRights(open_all);
  ASSERT_NE(answers, -1) << "could not give up root's rights";
#endif
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  const int kExpected[] = {kErrAccessDenied, kErrAccessDenied, kErrNone};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(answers >> (8 * (2 - i)) & 0xFF, kExpected[i])
        << "open mode 0x" << std::hex << kModes[i];
  }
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

}  // namespace q9dos
