/*
 * Tests of the dosfile module on awkward inputs: error messages quoting bytes that are not UTF-8,
 * an OR of two rowids in both the table-valued and the table form, and tables saved in a database
 * file after their data or layout file is removed. IsUtf8 checks the messages one byte at a time.
 * The tests use the SqlTest fixture's customers files, its module context and its Rows and Error
 * helpers.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "sqlite/dos_module.h"
#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

using Strings = std::vector<std::string>;

// True when `text` is well-formed UTF-8 (what Python needs to turn an
// error message into an exception).
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: 0xC3 >> 5 is 6, two bytes; 0xFF >> 3 is 31, and a
    // lone continuation byte like 0x80 matches no pattern, so both give 0 and fail.
    const size_t length = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    // A sequence cut off by the end fails: "1\xC3" has a two-byte lead with nothing after it.
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

TEST_F(SqlTest, MessagesQuotingBytesThatAreNotUtf8EscapeThem) {
  CreateCustomers();
  // The bytes that are not valid UTF-8 must come back as \x and two uppercase hex digits; in the
  // third case é stays as it is and only the stray 0x80 is escaped.
  const struct {
    const char* sql;
    const char* quoted;
  } kCases[] = {
      {"UPDATE c SET NAME_FIRST = CAST(x'41ff42' || 'cdefghijklmnop' AS TEXT) "
       "WHERE rowid = 1",
       "A\\xFFBcdefghijklmnop"},
      {"UPDATE c SET ID = CAST(x'31c3' AS TEXT) WHERE rowid = 1", "1\\xC3"},
      // A valid character stays as it is.
      {"UPDATE c SET ID = 'caf\xc3\xa9\x80' WHERE rowid = 1", "caf\xc3\xa9\\x80"},
  };
  for (const auto& c : kCases) {
    const std::string error = Error(c.sql);
    EXPECT_TRUE(IsUtf8(error)) << c.sql;
    EXPECT_NE(error.find(c.quoted), std::string::npos) << c.sql << ": " << error;
  }
}

TEST_F(SqlTest, AnOrOfRowidsReadsTheTableValuedForm) {
  // Rowids are record positions, so 1 and 151 name consecutive records; both forms must answer the
  // OR with both rows.
  EXPECT_EQ(Rows("SELECT position, record->>'ID' FROM dosfile('customers.dat', "
                 "'customers.layout') WHERE rowid = 1 OR rowid = 151"),
            Strings({"1|100001", "151|100002"}));
  CreateCustomers();
  EXPECT_EQ(Rows("SELECT ID FROM c WHERE rowid = 1 OR rowid = 151"),
            Strings({"100001", "100002"}));
}

// A table stays in a database file after its DOS file or its layout has
// gone: using it says why it cannot, and dropping it works.
TEST_F(SqlTest, ATableWhoseFilesHaveGoneCanBeDropped) {
  // A database file, not :memory:, so the tables' definitions outlive closing the connection.
  const std::string database = (dir_ / "saved.db").string();
  const auto open = [&]() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(RegisterDosFileModule(db, &context_, nullptr), SQLITE_OK);
    return db;
  };
  // Each table keeps one file that survives the removal: no_file keeps kept.layout but loses
  // customers.dat, no_layout keeps kept.dat but loses customers.layout.
  std::filesystem::copy_file("customers.layout", "kept.layout");
  std::filesystem::copy_file("customers.dat", "kept.dat");
  sqlite3* db = open();
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE VIRTUAL TABLE no_file USING dosfile('customers.dat', "
                         "'kept.layout');"
                         "CREATE VIRTUAL TABLE no_layout USING dosfile('kept.dat', "
                         "'customers.layout')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  std::filesystem::remove("customers.dat");
  std::filesystem::remove("customers.layout");

  db = open();
  const struct {
    const char* table;
    const char* message;
  } kGone[] = {
      {"no_file", "customers.dat: OP_OPEN: error 2 (file not found)"},
      {"no_layout", "layout customers.layout: cannot read it"},
  };
  for (const auto& c : kGone) {
    for (const std::string use : {"SELECT count(*) FROM ", "INSERT INTO "}) {
      // An INSERT needs DEFAULT VALUES to be valid SQL; the first letter tells the two uses apart.
      const std::string sql = use + c.table + (use[0] == 'I' ? " DEFAULT VALUES" : "");
      EXPECT_NE(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
          << sql;
      EXPECT_NE(std::string(sqlite3_errmsg(db)).find(c.message), std::string::npos)
          << sql << ": " << sqlite3_errmsg(db);
    }
    const std::string drop = std::string("DROP TABLE ") + c.table;
    EXPECT_EQ(sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << drop << ": " << sqlite3_errmsg(db);
  }
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &statement,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // A count of zero in the schema shows both DROPs removed their tables.
  EXPECT_EQ(sqlite3_column_int(statement, 0), 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  // A new table on a file that is not there is still refused at once.
  EXPECT_NE(Error("CREATE VIRTUAL TABLE t USING dosfile('customers.dat', 'kept.layout')")
                .find("file not found"),
            std::string::npos);
}

}  // namespace

}  // namespace q9dos
