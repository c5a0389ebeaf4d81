#include "sqlite/folder_allow_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace q9dos {

namespace fs = std::filesystem;

namespace {

// A folder holds the names below it, whole component by whole component.
TEST(FolderAllowListTest, AFolderHoldsTheNamesBelowIt) {
  const struct {
    const char* folder;
    const char* name;
    bool holds;
  } kCases[] = {
#if defined(_WIN32)
    {"C:\\Data", "C:\\Data\\a.dat", true},
    {"C:\\Data", "c:\\data\\old\\a.dat", true},
    {"C:\\Data", "C:\\Database\\a.dat", false},
    {"C:\\Data", "D:\\Data\\a.dat", false},
    {"C:\\", "C:\\a.dat", true},
#else
    {"/data", "/data/a.dat", true},
    {"/data", "/data/old/a.dat", true},
    {"/data/", "/data/a.dat", true},
    {"/", "/a.dat", true},
    {"/data", "/database/a.dat", false},
    {"/data", "/data", false},
    {"/data/old", "/data/a.dat", false},
    {"/Data", "/data/a.dat", false},
    {"", "/data/a.dat", false},
#endif
  };
  for (const auto& c : kCases)
    EXPECT_EQ(FolderHolds(c.folder, c.name), c.holds) << c.folder << " " << c.name;
}

TEST(FolderAllowListTest, AListDropsEmptyItems) {
#if defined(_WIN32)
  EXPECT_EQ(SplitFolderList(";C:\\a;;D:\\b c;"),
            (std::vector<std::string>{"C:\\a", "D:\\b c"}));
#else
  EXPECT_EQ(SplitFolderList(":/a::/b c:"), (std::vector<std::string>{"/a", "/b c"}));
#endif
  EXPECT_TRUE(SplitFolderList("").empty());
}

#if !defined(_WIN32)
// Names that an open would follow somewhere else than their text says,
// or that have no file at all, have no resolved name.
TEST(FolderAllowListTest, LinksThatLeadNowhereHaveNoResolvedName) {
  std::random_device random;
  const fs::path dir =
      fs::temp_directory_path() / ("q9folders-" + std::to_string(random()));
  fs::create_directory(dir);
  fs::create_symlink("loop_b", dir / "loop_a");
  fs::create_symlink("loop_a", dir / "loop_b");
  fs::create_symlink(dir / "gone" / "x.dat", dir / "dangling.dat");
  const struct {
    std::string name;
    const char* why;
  } kCases[] = {
      {"", "an empty name"},
      {(dir / "loop_a").string(), "many levels of symbolic links"},
      {(dir / "dangling.dat").string(), "link to something that is not there"},
      {(dir / "dangling.dat" / "x").string(), "link to something that is not there"},
  };
  for (const auto& c : kCases) {
    std::string why;
    EXPECT_EQ(ResolvedName(c.name, &why), "") << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
  // A name that is not there yet keeps its text below the part that is.
  std::string why;
  EXPECT_EQ(ResolvedName((dir / "new" / ".." / "x.dat").string(), &why),
            (fs::canonical(dir) / "x.dat").string());
  fs::remove_all(dir);
}
#endif

}  // namespace

}  // namespace q9dos
