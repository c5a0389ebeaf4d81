/*
 * Runs the SqlTest fixture. SetUp copies the example data and layout into a fresh temporary folder
 * and makes it current, so relative names such as 'customers.dat' resolve there. It then loads the
 * driver, opens an in-memory database, and registers dosfile and the exact sums. TearDown undoes
 * this in reverse. Rows, One and Error all run text through RunSqlText.
 */
#include "tests/sqlite/sql_fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "layout/session/driver_location.h"
#include "sqlite/dos_module.h"
#include "sqlite/exact_sums.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

// A new folder of its own under the system's temporary folder.
fs::path FreshFolder() {
  std::random_device random;
  for (;;) {
    // create_directory returns false when the name already exists, so the loop draws another
    // random number until it makes a new folder.
    fs::path path = fs::temp_directory_path() / ("q9sql-" + std::to_string(random()));
    if (fs::create_directory(path)) return path;
  }
}

}  // namespace

void SqlTest::SetUp() {
  dir_ = FreshFolder();
  for (const char* name : {"customers.dat", "customers.layout"})
    fs::copy_file(fs::path(Q9_SOURCE_DIR) / "examples" / name, dir_ / name);
  // TearDown restores the saved folder before removing dir_.
  old_dir_ = fs::current_path();
  fs::current_path(dir_);
  std::string why;
  ASSERT_EQ(DriverLibrary::Load((fs::path(Q9_BINARY_DIR) / kDefaultDriverName).string(),
                                &driver_, &why),
            0)
      << why;
  // The module context needs the driver's entry before the module is registered with it.
  context_.dos = driver_.Entry();
  ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
  ASSERT_EQ(RegisterDosFileModule(db_, &context_, nullptr), SQLITE_OK);
  ASSERT_EQ(RegisterExactSums(db_), SQLITE_OK);
}

void SqlTest::TearDown() {
  sqlite3_close(db_);
  fs::current_path(old_dir_);
  // Taking an error_code keeps a failed removal from throwing in TearDown.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

namespace {

// Runs every statement of `sql`; false with the message on an error.
bool RunSqlText(sqlite3* db, const std::string& sql, std::vector<std::string>* rows,
                std::string* error) {
  const char* rest = sql.c_str();
  while (*rest != 0) {
    sqlite3_stmt* statement = nullptr;
    // rest moves past each prepared statement, so the loop walks a multi-statement text in order.
    if (sqlite3_prepare_v2(db, rest, -1, &statement, &rest) != SQLITE_OK) {
      *error = sqlite3_errmsg(db);
      return false;
    }
    // Text that is only whitespace or a comment prepares to no statement; rest has still moved on.
    if (statement == nullptr) continue;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        row +=
            (c > 0 ? "|" : "") +
            std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows->push_back(row);
    }
    sqlite3_finalize(statement);
    // The first failing statement stops the text. Rows gathered before it stay in *rows.
    if (rc != SQLITE_DONE) {
      *error = sqlite3_errmsg(db);
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> SqlTest::Rows(const std::string& sql) {
  std::vector<std::string> rows;
  std::string error;
  EXPECT_TRUE(RunSqlText(db_, sql, &rows, &error)) << sql << ": " << error;
  return rows;
}

std::string SqlTest::One(const std::string& sql) {
  std::vector<std::string> rows = Rows(sql);
  // "(no row)" marks an empty result, distinct from any cell text.
  if (rows.empty()) return "(no row)";
  return rows[0].substr(0, rows[0].find('|'));
}

std::string SqlTest::Error(const std::string& sql) {
  std::vector<std::string> rows;
  std::string error;
  // A statement that unexpectedly succeeds fails the test and returns an empty message.
  EXPECT_FALSE(RunSqlText(db_, sql, &rows, &error)) << sql << " succeeded";
  return error;
}

void SqlTest::CreateCustomers(const std::string& extra) {
  // extra goes inside the parentheses after the layout, so it must begin with a comma, as in ",
  // mode=0x12".
  Rows("CREATE VIRTUAL TABLE c USING dosfile('customers.dat', 'customers.layout'" +
       extra + ")");
}

std::string SqlTest::FileBytes(const std::string& name) const {
  // The name is taken under dir_, whatever the current folder is.
  std::ifstream in(dir_ / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace q9dos
