// The loadable extension (dosfile.so, dosfile.dll) as a program that links
// SQLite loads it: it finds the driver library in its own folder, not in
// the program's.
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "layout/session/driver_location.h"
#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr const char* kExtensionFile = "dosfile.dll";
#else
constexpr const char* kExtensionFile = "dosfile.so";
#endif

// Loads the extension at `path` into the fixture's database; "" or the
// error message.
std::string LoadExtension(sqlite3* db, const fs::path& path) {
  char* error = nullptr;
  const int rc = sqlite3_load_extension(db, path.string().c_str(), nullptr, &error);
  std::string message = rc == SQLITE_OK ? "" : error != nullptr ? error : "no message";
  sqlite3_free(error);
  return message;
}

class ExtensionLoadTest : public SqlTest {
 protected:
  void SetUp() override {
    SqlTest::SetUp();
    ASSERT_EQ(sqlite3_enable_load_extension(db_, 1), SQLITE_OK);
  }
};

TEST_F(ExtensionLoadTest, LoadsTheDriverBesideItself) {
  ASSERT_EQ(LoadExtension(db_, fs::path(Q9_BINARY_DIR) / kExtensionFile), "");
  // The extension's dosfile module replaces the fixture's.
  Rows("CREATE VIRTUAL TABLE e USING dosfile('customers.dat', 'customers.layout')");
  EXPECT_EQ(Rows("SELECT count(*), dos_sum(ID) FROM e"),
            std::vector<std::string>{"2500|253126250"});
}

TEST_F(ExtensionLoadTest, NamesTheDriverItLookedForInItsOwnFolder) {
  const fs::path alone = dir_ / "alone";
  fs::create_directory(alone);
  fs::copy_file(fs::path(Q9_BINARY_DIR) / kExtensionFile, alone / kExtensionFile);
  const std::string error = LoadExtension(db_, alone / kExtensionFile);
  EXPECT_NE(error.find("dosfile: cannot load driver library"), std::string::npos)
      << error;
  EXPECT_NE(error.find((alone / kDefaultDriverName).string()), std::string::npos)
      << error;
}

}  // namespace

}  // namespace q9dos
