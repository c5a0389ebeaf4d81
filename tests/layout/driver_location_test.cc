#include "layout/session/driver_location.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace q9dos {

namespace fs = std::filesystem;

namespace {

// The record library is linked into this test program, so "this module" is
// the program, built into the folder beside the driver.
TEST(DriverLocation, IsTheDriverBesideTheModuleHoldingTheCode) {
  ASSERT_FALSE(ThisModuleFolder().empty());
  EXPECT_TRUE(fs::equivalent(ThisModuleFolder(), Q9_BINARY_DIR)) << ThisModuleFolder();
  const fs::path driver = DefaultDriverPath();
  EXPECT_EQ(driver.filename(), kDefaultDriverName);
  EXPECT_TRUE(fs::equivalent(driver.parent_path(), Q9_BINARY_DIR)) << driver;
}

}  // namespace

}  // namespace q9dos
