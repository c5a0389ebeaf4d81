// Tables from a database's stored schema reach only allowed folders: the
// database's own folder, Q9_SQL_FOLDERS, dos_allow_folder(). Each test
// makes a database in one session, closes it, and opens it again as a
// stranger's database would be opened.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sqlite/dos_module.h"
#include "sqlite/stored_tables.h"
#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Sets the environment variable `name`, or removes it for null.
void SetVariable(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value != nullptr ? value : "");
#else
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

// The fixture's folder holds customers.dat and its layout; a database goes
// in its subfolder db/, so the fixture's files lie outside its folder.
class StoredSchemaTest : public SqlTest {
 protected:
  void SetUp() override {
    SqlTest::SetUp();
    fs::create_directory(dir_ / "db");
    for (const char* name : {"customers.dat", "customers.layout"})
      fs::copy_file(name, dir_ / "db" / name);
  }
  void TearDown() override {
    SetVariable(kSqlFoldersVariable, nullptr);
    SqlTest::TearDown();
  }

  // Opens `database` in a new session: db_ on a fresh module context, with
  // the folders of Q9_SQL_FOLDERS as the extension takes them.
  void Open(const fs::path& database) {
    sqlite3_close(db_);
    db_ = nullptr;
    context_ = DosModuleContext();
    context_.dos = driver_.Entry();
    AllowFoldersFromEnvironment(&context_.allowed_folders);
    ASSERT_EQ(sqlite3_open(database.string().c_str(), &db_), SQLITE_OK);
    ASSERT_EQ(RegisterDosFileModule(db_, &context_, nullptr), SQLITE_OK);
  }
  // Makes db/stored.db with `sql` in a session of its own, and opens it
  // again in a new one.
  void MakeAndReopen(const std::string& sql) {
    Open(Stored());
    Rows(sql);
    Open(Stored());
  }
  static fs::path Stored() { return fs::path("db") / "stored.db"; }
  // `path` under the fixture's folder, resolved, as SQL text.
  std::string Full(const fs::path& path) const {
    return (fs::canonical(dir_) / path).make_preferred().string();
  }
};

const char* const kTrustedSchema[] = {"PRAGMA trusted_schema = OFF",
                                      "PRAGMA trusted_schema = ON"};

// Tables whose files lie outside db/ in ways a resolved name sees through:
// each is made directly (so it opens), then comes back from the stored
// schema refused, and neither reading nor writing reaches the file.
TEST_F(StoredSchemaTest, AStoredTableOutsideTheAllowedFoldersIsRefused) {
  fs::create_directory("dbx");
  fs::copy_file("customers.dat", fs::path("dbx") / "customers.dat");
#if !defined(_WIN32)
  fs::create_directory_symlink(dir_, fs::path("db") / "up");
  fs::create_symlink(dir_ / "customers.dat", fs::path("db") / "link.dat");
  fs::create_directories(fs::path("db") / "sub" / "sub2");
  fs::create_directory_symlink(dir_ / "db" / "sub" / "sub2", fs::path("db") / "deep");
#endif
  const struct {
    const char* table;
    std::string file, layout;
    std::string named;  // in the refusal
  } kCases[] = {
    {"beside", "customers.dat", "db/customers.layout", Full("customers.dat")},
    {"climbs", Full("db/../customers.dat"), "db/customers.layout", Full("customers.dat")},
    // "db" is only the first letters of "dbx".
    {"sibling", Full("dbx/customers.dat"), "db/customers.layout",
     Full("dbx/customers.dat")},
    {"layout_out", "db/customers.dat", "customers.layout", Full("customers.layout")},
#if !defined(_WIN32)
    {"file_link", "db/link.dat", "db/customers.layout", Full("customers.dat")},
    {"folder_link", "db/up/customers.dat", "db/customers.layout", Full("customers.dat")},
    {"missing_then_link", "db/missing/../up/customers.dat", "db/customers.layout",
     Full("customers.dat")},
    // The host takes ".." by text: this is the file beside db/, though
    // the link leads two folders down into db/.
    {"climbs_by_text", "db/deep/../../customers.dat", "db/customers.layout",
     Full("customers.dat")},
#endif
  };
  std::string make;
  for (const auto& c : kCases)
    make += std::string("CREATE VIRTUAL TABLE ") + c.table + " USING dosfile('" + c.file +
            "', '" + c.layout + "');";
  MakeAndReopen(make);
  const std::string before = FileBytes();
  const std::string sibling_before = FileBytes("dbx/customers.dat");
  for (const char* trust : kTrustedSchema) {
    Rows(trust);
    for (const auto& c : kCases) {
      const std::string table = c.table;
      for (const std::string& sql :
           {"SELECT count(*) FROM " + table, "INSERT INTO " + table + "(ID) VALUES (7)",
            "UPDATE " + table + " SET STATUS = 9"}) {
        const std::string error = Error(sql);
        EXPECT_TRUE(Has(
            error, "table main." + table + " comes from the database's stored schema"))
            << trust << ": " << sql << ": " << error;
        EXPECT_TRUE(Has(error, "(" + c.named + ") lies outside"))
            << trust << ": " << sql << ": " << error;
        EXPECT_TRUE(Has(error, Full("db") + " (the database's folder)")) << error;
        EXPECT_TRUE(Has(error, "Q9_SQL_FOLDERS")) << error;
        EXPECT_TRUE(Has(error, "dos_allow_folder('FOLDER')")) << error;
      }
    }
  }
  EXPECT_TRUE(FileBytes() == before);
  EXPECT_TRUE(FileBytes("dbx/customers.dat") == sibling_before);
}

// Inside its database's folder a stored table reads and writes as ever,
// through a subfolder or a link that stays inside too.
TEST_F(StoredSchemaTest, AStoredTableInsideItsDatabasesFolderWorks) {
  fs::create_directory(fs::path("db") / "sub");
  fs::copy_file("customers.layout", fs::path("db") / "sub" / "c.layout");
  std::string inside = "'db/customers.dat'";
#if !defined(_WIN32)
  fs::create_symlink("customers.dat", fs::path("db") / "inner.dat");
  inside = "'db/inner.dat'";
#endif
  MakeAndReopen("CREATE VIRTUAL TABLE c USING dosfile(" + inside +
                ", 'db/sub/c.layout')");
  for (const char* trust : kTrustedSchema) {
    Rows(trust);
    EXPECT_EQ(One("SELECT count(*) FROM c"), "2500") << trust;
  }
  Rows("INSERT INTO c(ID) VALUES (102501)");
  EXPECT_EQ(FileBytes("db/customers.dat").size(), (kCustomers + 1) * kCustomerLength);
  EXPECT_EQ(One("SELECT ID FROM c WHERE rowid = 375001"), "102501");
}

// Folders the user allows: Q9_SQL_FOLDERS when the module loads (a list;
// an empty item or a folder that is not there does no harm), and
// dos_allow_folder() in the connection, which takes effect for a table
// already refused in it and lets such a table be dropped.
TEST_F(StoredSchemaTest, TheUsersFoldersOpenStoredTablesElsewhere) {
  const std::string make =
      "CREATE VIRTUAL TABLE c USING dosfile('customers.dat', 'customers.layout')";
#if defined(_WIN32)
  const char separator = ';';
#else
  const char separator = ':';
#endif
  const std::string list =
      Full("nowhere") + separator + separator + dir_.string() + separator;
  SetVariable(kSqlFoldersVariable, list.c_str());
  MakeAndReopen(make);
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");

  SetVariable(kSqlFoldersVariable, nullptr);
  Open(Stored());
  const std::string error = Error("SELECT count(*) FROM c");
  EXPECT_TRUE(Has(error, "lies outside")) << error;
  EXPECT_EQ(One("SELECT dos_allow_folder('.')"), fs::canonical(dir_).string());
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");
  Rows("DROP TABLE c");
  EXPECT_EQ(One("SELECT count(*) FROM sqlite_schema"), "0");
}

TEST_F(StoredSchemaTest, OnlyTheUserMayAllowAFolder) {
  fs::copy_file("customers.dat", "plain-file");
  const struct {
    const char* sql;
    const char* error;
  } kCases[] = {
      {"SELECT dos_allow_folder('no-such-folder')", "no such folder"},
      {"SELECT dos_allow_folder('plain-file')", "no such folder"},
      {"SELECT dos_allow_folder(NULL)", "an empty name"},
      {"CREATE VIEW opener AS SELECT dos_allow_folder('/'); SELECT * FROM opener",
       "unsafe use of dos_allow_folder()"},
      {"CREATE TABLE t(x); CREATE TRIGGER opener AFTER INSERT ON t BEGIN "
       "SELECT dos_allow_folder('/'); END; INSERT INTO t VALUES (1)",
       "unsafe use of dos_allow_folder()"},
  };
  for (const auto& c : kCases) {
    const std::string error = Error(c.sql);
    EXPECT_TRUE(Has(error, c.error)) << c.sql << ": " << error;
  }
  EXPECT_TRUE(context_.allowed_folders.Folders().empty());
}

// What the user creates in the session reaches any file: a table, also
// after another connection changes the schema and SQLite connects to it
// again, or after it is renamed, and the table-valued form. Opened in a
// later session, the same table is a stored one.
TEST_F(StoredSchemaTest, WhatTheSessionCreatesReachesAnyFile) {
  Open(Stored());
  Rows("CREATE VIRTUAL TABLE c USING dosfile('customers.dat', 'customers.layout')");
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Stored().string().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE notes(x)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(One("SELECT count(*) FROM c"), "2500");
  Rows("ALTER TABLE c RENAME TO renamed");
  ASSERT_EQ(sqlite3_exec(other, "DROP TABLE notes", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(One("SELECT count(*) FROM renamed"), "2500");
  EXPECT_EQ(One("SELECT count(*) FROM dosfile('customers.dat', 'customers.layout')"),
            "2500");

  Open(Stored());
  EXPECT_TRUE(Has(Error("SELECT count(*) FROM renamed"), "lies outside"));
  EXPECT_EQ(One("SELECT count(*) FROM dosfile('customers.dat', 'customers.layout')"),
            "2500");
}

// A database is judged by the folder of its own file: an attached one by
// its folder, and a copy deserialized into memory, which has no file, by
// none, so that its stored tables reach nothing.
TEST_F(StoredSchemaTest, EachDatabaseHasTheFolderOfItsOwnFile) {
  MakeAndReopen(
      "CREATE VIRTUAL TABLE inside USING dosfile('db/customers.dat', "
      "'db/customers.layout');"
      "CREATE VIRTUAL TABLE outside USING dosfile('customers.dat', 'customers.layout')");
  Open(":memory:");
  Rows("ATTACH '" + Stored().string() + "' AS s");
  EXPECT_EQ(One("SELECT count(*) FROM s.inside"), "2500");
  std::string error = Error("SELECT count(*) FROM s.outside");
  EXPECT_TRUE(Has(error, "table s.outside comes from")) << error;
  EXPECT_TRUE(Has(error, Full("db") + " (the database's folder)")) << error;

  const std::string bytes = FileBytes(Stored().string());
  Open(":memory:");
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  ASSERT_NE(copy, nullptr);
  std::copy(bytes.begin(), bytes.end(), copy);
  ASSERT_EQ(sqlite3_deserialize(db_, "main", copy, bytes.size(), bytes.size(),
                                SQLITE_DESERIALIZE_FREEONCLOSE),
            SQLITE_OK);
  error = Error("SELECT count(*) FROM inside");
  EXPECT_TRUE(Has(error, "none, since the database has no file of its own")) << error;
}

}  // namespace

}  // namespace q9dos
