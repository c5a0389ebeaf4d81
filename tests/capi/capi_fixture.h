// A scratch folder in the test's working folder with a copy of the example
// customers file, and the helpers the C API tests share.
#ifndef Q9_TESTS_CAPI_CAPI_FIXTURE_H_
#define Q9_TESTS_CAPI_CAPI_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "q9dos/q9dos.hpp"

namespace q9dos {

class CapiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The copy of examples/customers.dat and the example's layout.
  std::string Customers() const { return (dir_ / "customers.dat").string(); }
  static std::string CustomersLayout();
  std::string Scratch(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

// The whole file as bytes.
std::string FileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace q9dos

#endif  // Q9_TESTS_CAPI_CAPI_FIXTURE_H_
