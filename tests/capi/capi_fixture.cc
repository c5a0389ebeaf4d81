/*
 * CapiTest gives each test a fresh scratch directory under the current directory, holding a copy
 * of the example customers.dat, and TearDown deletes it while ignoring errors. FileBytes and
 * WriteFileBytes read or replace a whole file in binary.
 */
#include "tests/capi/capi_fixture.h"

#include <fstream>
#include <sstream>

namespace q9dos {

namespace fs = std::filesystem;

void CapiTest::SetUp() {
  dir_ = fs::current_path() / "scratch";
  // Clears any leftovers first, so the copy below never meets an existing file.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  fs::copy_file(fs::path(Q9_SOURCE_DIR) / "examples" / "customers.dat", Customers());
}

void CapiTest::TearDown() {
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

std::string CapiTest::CustomersLayout() {
  return (fs::path(Q9_SOURCE_DIR) / "examples" / "customers.layout").string();
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace q9dos
