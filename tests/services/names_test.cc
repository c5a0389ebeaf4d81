/*
 * Exercises the name services, each test in its own temporary folder. drv_ChkName turns a name
 * into a full, normalised path in a caller buffer of kFullNameSize bytes. drv_CopyOrRenameFile
 * copies or renames one file in kCopyFile or kRenameFile mode and reports failures as host error
 * numbers. The fixture names its folder from the run's random seed and a counter, so each test in
 * a run gets a separate folder, and it removes the folder afterwards. Write and Read move raw
 * bytes, so the file checks compare contents exactly.
 */
#include "runtime/services/names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "host/file_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

namespace fs = std::filesystem;

// Expected paths are built the same way as the paths passed in, so separators match on each
// platform.
std::string Native(const fs::path& path) { return path.string(); }

class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    folder_ =
        fs::temp_directory_path() /
        ("q9names_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + std::to_string(++serial));
    // Any folder left over with the same seed and counter is removed first, so the test starts
    // empty.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string At(const std::string& name) const { return Native(folder_ / name); }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder_;
};

TEST_F(NamesTest, FullNameOfFilesThatNeedNotExist) {
  const fs::path cwd = fs::current_path();
  const std::string folder = Native(folder_);
  // Relative names resolve against the current directory. The cases show that . and .. are folded,
  // trailing spaces are dropped, and a missing folder is no obstacle; for example
  // ./sub/../data.dat gives cwd/data.dat.
  const struct {
    std::string name;
    std::string expected;
  } kCases[] = {
      {"data.dat", Native(cwd / "data.dat")},
      {"./sub/../data.dat", Native(cwd / "data.dat")},
      {"data.dat   ", Native(cwd / "data.dat")},
      {folder + "/a/./b/../../x.dat", Native(folder_ / "x.dat")},
      {folder + "/missing/y.dat", Native(folder_ / "missing" / "y.dat")},
  };
  for (const auto& c : kCases) {
    char full[kFullNameSize];
    ASSERT_EQ(drv_ChkName(c.name.c_str(), full, ".", 0), 0) << c.name;
    EXPECT_EQ(std::string(full), c.expected) << c.name;
  }
}

TEST_F(NamesTest, RefusedNames) {
  const std::string root = Native(fs::current_path().root_path());
  // fits is the root plus enough letters to reach kFullNameSize - 1 characters, the longest name
  // that still leaves room for the terminating zero; too_long is one character more. With a root
  // of / the name fits holds kFullNameSize - 2 letters.
  const std::string fits = root + std::string(kFullNameSize - 1 - root.size(), 'a');
  const std::string too_long = fits + "b";
  const struct {
    const char* name;
    int32_t error;
  } kCases[] = {
      {"", kErrInvalidName},
      {"    ", kErrInvalidName},
      {nullptr, kErrInvalidParameter},
      {too_long.c_str(), kErrNameTooLong},
      {fits.c_str(), 0},
  };
  for (const auto& c : kCases) {
    char full[kFullNameSize];
    // The buffer is filled with x, so the check below proves that a refusal stores an empty string
    // rather than leaving old bytes behind.
    std::memset(full, 'x', sizeof full);
    EXPECT_EQ(drv_ChkName(c.name, full, ".", 0), c.error) << (c.name ? c.name : "null");
    if (c.error != 0) {
      EXPECT_STREQ(full, "");
    }
  }
  // A null output buffer is refused as a bad parameter as well.
  EXPECT_EQ(drv_ChkName("a.dat", nullptr, ".", 0), kErrInvalidParameter);
}

TEST_F(NamesTest, CopyKeepsEveryByteAndReplacesTheTarget) {
  const unsigned seed = ::testing::UnitTest::GetInstance()->random_seed();
  std::mt19937 random(seed);
  // 300000 random bytes include zeros, so a copy that stops at a zero byte or loses part of a
  // large file would differ. The seed is printed on failure so the same bytes can be produced
  // again.
  std::string bytes(300000, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  Write(At("from.dat"), bytes);
  // The target already exists with other content, so copy mode must replace it.
  Write(At("to.dat"), "an older and different content");
  ASSERT_EQ(drv_CopyOrRenameFile(At("from.dat").c_str(), At("to.dat").c_str(), kCopyFile),
            0)
      << "seed " << seed;
  EXPECT_EQ(Read(At("to.dat")), bytes) << "seed " << seed;
  EXPECT_EQ(Read(At("from.dat")), bytes);
}

TEST_F(NamesTest, RenameMovesButNeverReplaces) {
  Write(At("old.dat"), "one");
  ASSERT_EQ(
      drv_CopyOrRenameFile(At("old.dat").c_str(), At("new.dat").c_str(), kRenameFile), 0);
  EXPECT_FALSE(fs::exists(At("old.dat")));
  EXPECT_EQ(Read(At("new.dat")), "one");

  // A rename onto an existing name is refused, and both files stay as they were.
  Write(At("other.dat"), "two");
  EXPECT_EQ(
      drv_CopyOrRenameFile(At("other.dat").c_str(), At("new.dat").c_str(), kRenameFile),
      kErrAlreadyExists);
  EXPECT_EQ(Read(At("new.dat")), "one");
  EXPECT_EQ(Read(At("other.dat")), "two");
}

TEST_F(NamesTest, OntoItselfIsRefusedAndTouchesNothing) {
  Write(At("self.dat"), "keep me");
  // The name same reaches self.dat through a sub folder that does not exist, so the check must
  // compare normalised names rather than the raw strings.
  const std::string same = Native(folder_ / "sub" / ".." / "self.dat");
  for (int32_t mode : {kCopyFile, kRenameFile}) {
    EXPECT_EQ(drv_CopyOrRenameFile(At("self.dat").c_str(), same.c_str(), mode),
              kErrAccessDenied)
        << mode;
    EXPECT_EQ(Read(At("self.dat")), "keep me") << mode;
  }
}

// A file that is open keeps its name and, as a copy's target, its bytes;
// as a copy's source it is read the way an open that denies writers reads
// it, so a file that someone may be writing, or that denies reading, is not
// copied.
TEST_F(NamesTest, OpenFilesKeepTheirNameAndAreCopiedOnlyWhenStill) {
  // For each open mode, copied_from says whether copying from the held file is expected to
  // succeed. Renaming it and copying onto it fail in every mode.
  const struct {
    uint32_t mode;
    bool copied_from;
  } kCases[] = {
      {0x00, true},  {0x20, true},  {0x40, true},  {0x02, false},
      {0x42, false}, {0x12, false}, {0x10, false}, {0x30, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "open in mode 0x" << std::hex << c.mode);
    Write(At("open.dat"), "held");
    Write(At("other.dat"), "other");
    uint32_t handle = 0;
    ASSERT_EQ(__OsOpenFile(At("open.dat").c_str(), &handle, c.mode), kErrNone);

    EXPECT_EQ(drv_CopyOrRenameFile(At("open.dat").c_str(), At("moved.dat").c_str(),
                                   kRenameFile),
              kErrSharingViolation);
    EXPECT_EQ(
        drv_CopyOrRenameFile(At("other.dat").c_str(), At("open.dat").c_str(), kCopyFile),
        kErrSharingViolation);
    EXPECT_EQ(
        drv_CopyOrRenameFile(At("open.dat").c_str(), At("copy.dat").c_str(), kCopyFile),
        c.copied_from ? kErrNone : kErrSharingViolation);
    // Neither refused call left a file behind.
    EXPECT_FALSE(fs::exists(At("moved.dat")));
    EXPECT_EQ(fs::exists(At("copy.dat")), c.copied_from);

    EXPECT_EQ(__OsCloseFile(handle), kErrNone);
    EXPECT_EQ(Read(At("open.dat")), "held");  // Windows: not while it is open
    // copy.dat is removed so the exists check for the next mode starts clean.
    fs::remove(At("copy.dat"));
  }
  // Every handle has been closed by now, so the rename that was refused inside the loop goes
  // through.
  EXPECT_EQ(
      drv_CopyOrRenameFile(At("open.dat").c_str(), At("moved.dat").c_str(), kRenameFile),
      kErrNone)
      << "free once closed";
}

TEST_F(NamesTest, FailuresMapToHostNumbers) {
  Write(At("here.dat"), "x");
  const std::string missing = At("missing.dat");
  // nowhere is never created, so this path has a missing folder, which maps to the path error
  // rather than the file error.
  const std::string no_folder = Native(folder_ / "nowhere" / "f.dat");
  const struct {
    std::string from, to;
    int32_t mode;
    int32_t error;
  } kCases[] = {
      {missing, At("t.dat"), kCopyFile, kErrFileNotFound},
      {missing, At("t.dat"), kRenameFile, kErrFileNotFound},
      {no_folder, At("t.dat"), kCopyFile, kErrPathNotFound},
      {At("here.dat"), no_folder, kCopyFile, kErrPathNotFound},
      {At("here.dat"), no_folder, kRenameFile, kErrPathNotFound},
      {At("here.dat"), "", kCopyFile, kErrInvalidName},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(drv_CopyOrRenameFile(c.from.c_str(), c.to.c_str(), c.mode), c.error)
        << c.from << " -> " << c.to << " mode " << c.mode;
  }
  // None of the failed calls changed the source or created t.dat.
  EXPECT_EQ(Read(At("here.dat")), "x");
  EXPECT_FALSE(fs::exists(At("t.dat")));
}

#if defined(_WIN32)
TEST_F(NamesTest, CharactersWindowsRefuses) {
  for (const char* name : {"a<b", "a>b", "a\"b", "a|b", "a?b", "a*b",
                           "a\x01"
                           "b",
                           "ab:c", "dir\\c:d"}) {
    char full[kFullNameSize];
    EXPECT_EQ(drv_ChkName(name, full, ".", 0), kErrInvalidName) << name;
  }
  char full[kFullNameSize];
  // An absolute name that is already normal comes back unchanged.
  EXPECT_EQ(drv_ChkName("C:\\data\\x.dat", full, ".", 0), 0);
  EXPECT_STREQ(full, "C:\\data\\x.dat");
}
#else
TEST_F(NamesTest, AnotherNameOfTheSameFileIsItself) {
  Write(At("first.dat"), "shared");
  // A hard link gives the same file a second name, so the check for a file onto itself must
  // compare the files themselves, not their names.
  fs::create_hard_link(At("first.dat"), At("second.dat"));
  for (int32_t mode : {kCopyFile, kRenameFile}) {
    EXPECT_EQ(
        drv_CopyOrRenameFile(At("first.dat").c_str(), At("second.dat").c_str(), mode),
        kErrAccessDenied);
  }
  EXPECT_EQ(Read(At("first.dat")), "shared");
  EXPECT_TRUE(fs::exists(At("second.dat")));
}
#endif

}  // namespace

}  // namespace q9dos
