// An in-memory SQLite database with the dosfile module and the exact sums,
// in a fresh folder that holds a copy of examples/customers.dat (2,500
// records of 150 bytes) and its layout.
#ifndef Q9_TESTS_SQLITE_SQL_FIXTURE_H_
#define Q9_TESTS_SQLITE_SQL_FIXTURE_H_

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/api/driver_library.h"
#include "sqlite/dos_table.h"

namespace q9dos {

inline constexpr uint32_t kCustomerLength = 150;
inline constexpr uint32_t kCustomers = 2500;

class SqlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `sql`; returns the rows, each cell as SQLite's text ("NULL" for
  // NULL), cells apart by "|". Fails the test on an error.
  std::vector<std::string> Rows(const std::string& sql);
  // The first cell of the first row.
  std::string One(const std::string& sql);
  // Runs `sql`, expecting it to fail; returns the error message.
  std::string Error(const std::string& sql);
  // CREATE VIRTUAL TABLE c USING dosfile('customers.dat', ...).
  void CreateCustomers(const std::string& extra = "");
  std::string FileBytes(const std::string& name = "customers.dat") const;

  std::filesystem::path dir_;
  std::filesystem::path old_dir_;
  DriverLibrary driver_;
  DosModuleContext context_;
  sqlite3* db_ = nullptr;
};

}  // namespace q9dos

#endif  // Q9_TESTS_SQLITE_SQL_FIXTURE_H_
