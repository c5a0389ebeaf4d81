// Writes that the system stops: a file-size limit (as a full disk does)
// is reported as such, and an export that fails leaves no part of its rows.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <filesystem>
#include <string>

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

#if !defined(_WIN32)
// While it lives, the files that programs started from here write stop
// at `bytes` (q9dos ignores the signal, so its write fails with EFBIG).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

// 2,000 rows of item.layout: 58,000 bytes of records, more CSV.
std::string ManyRows() {
  std::string csv = "ID,NAME.FIRST,PRICE\r\n";
  for (int i = 1; i <= 2000; ++i)
    csv += std::to_string(i) + ",Name" + std::to_string(i) + ",12.50\r\n";
  return csv;
}

TEST_F(Q9dos, AFileSizeLimitIsReportedAsADiskThatIsFull) {
  WriteAll(dir_ / "many.csv", ManyRows());
  Outcome o;
  {
    FileSizeLimit limit(16 * 1024);
    o = Run("import many.dat -l item.layout --create --from many.csv");
  }
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(Contains(o.err, "the disk is full, or the file reached the largest size"))
      << o.err;
  EXPECT_TRUE(Contains(o.err, "error 39 (disk full)")) << o.err;
  EXPECT_FALSE(Contains(o.err, "access denied")) << o.err;
  EXPECT_FALSE(fs::exists(dir_ / "many.dat"));
}

TEST_F(Q9dos, AFailedExportLeavesTheOutputAsItWas) {
  WriteAll(dir_ / "many.csv", ManyRows());
  ASSERT_EQ(Run("import many.dat -l item.layout --create --from many.csv").status, 0);
  WriteAll(dir_ / "old.csv", "the earlier export\r\n");
  for (const char* output : {"new.csv", "old.csv"}) {
    Outcome o;
    {
      FileSizeLimit limit(16 * 1024);
      o = Run(std::string("export many.dat -l item.layout -o ") + output);
    }
    EXPECT_EQ(o.status, 1) << output;
    EXPECT_TRUE(Contains(o.err, std::string(output) +
                                    ": write failed: the disk is full, or the file "
                                    "reached the largest size"))
        << o.err;
    EXPECT_TRUE(Contains(o.err, "error 39 (disk full)")) << o.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "new.csv"));
  EXPECT_EQ(ReadAll(dir_ / "old.csv"), "the earlier export\r\n");
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".q9part-"), std::string::npos)
        << entry.path();
  // Without the limit the export replaces the file whole.
  ASSERT_EQ(Run("export many.dat -l item.layout -o old.csv").status, 0);
  EXPECT_EQ(ReadAll(dir_ / "old.csv").substr(0, 20), "ID,NAME.FIRST,NAME.L");
}
#endif

}  // namespace

}  // namespace q9dos
