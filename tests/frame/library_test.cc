// The driver as a host meets it: the shared library loaded by path, its
// module started on load and stopped on unload, its two exports.
#include <gtest/gtest.h>

#include <string>

#include "host/opcodes.h"
#include "runtime/api/driver_library.h"
#include "runtime/testing/module_counts.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

#if defined(_WIN32)
constexpr const char* kDriverLibrary = "Q9DOSX.dll";
#else
constexpr const char* kDriverLibrary = "libq9dosx.so";
#endif

TEST(DriverLibrary, LoadStartsTheModuleAndUnloadStopsIt) {
  const size_t started = StartedModuleCount();
  DriverLibrary driver;
  std::string why;
  ASSERT_EQ(DriverLibrary::Load(std::string(Q9_BINARY_DIR) + "/" + kDriverLibrary,
                                &driver, &why),
            0)
      << why;
  EXPECT_EQ(StartedModuleCount(), started + 1);
  EXPECT_STREQ(driver.Registration()->driver_name, "DOS");
  EXPECT_EQ(driver.SupportedOperations().size(), 36u);
  EXPECT_EQ(driver.SupportedTypes().size(), 18u);

  FileDecl decl{};
  EXPECT_EQ(driver.Entry()(OP_QUERY, &decl, nullptr), 0u);
  EXPECT_EQ(Field(decl.fcb), nullptr);

  driver.Unload();
  EXPECT_EQ(StartedModuleCount(), started);
}

}  // namespace

}  // namespace q9dos
