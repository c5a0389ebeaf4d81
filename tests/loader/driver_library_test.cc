/*
 * Checks how DriverLibrary::Load refuses a library. A shared library from the build that lacks the
 * Dos$DrvReg entry point, and a file that is absent, both give kErrNotDriver, leave nothing loaded
 * and explain why in the message. It also checks that RecordU32 reads little-endian words.
 */
#include "runtime/driver_library.h"

#include <gtest/gtest.h>

#include <string>

#include "host/host_errors.h"

namespace {

#if defined(_WIN32)
constexpr const char* kRuntimeLibrary = "q9runx.dll";
#else
constexpr const char* kRuntimeLibrary = "libq9runx.so";
#endif

std::string InBinaryDir(const std::string& name) {
  return std::string(Q9_BINARY_DIR) + "/" + name;
}

TEST(DriverLibrary, RefusesALibraryThatIsNotADriver) {
  DriverLibrary library;
  std::string message;
  const std::string path = InBinaryDir(kRuntimeLibrary);
  EXPECT_EQ(DriverLibrary::Load(path, &library, &message), kErrNotDriver);
  EXPECT_FALSE(library.Loaded());
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_NE(message.find("no Dos$DrvReg"), std::string::npos) << message;
}

TEST(DriverLibrary, RefusesAMissingFile) {
  DriverLibrary library;
  std::string message;
  EXPECT_EQ(DriverLibrary::Load(InBinaryDir("no-such-driver.lib"), &library,
                                &message),
            kErrNotDriver);
  EXPECT_FALSE(library.Loaded());
  EXPECT_NE(message.find("cannot load driver library"), std::string::npos)
      << message;
}

TEST(DriverLibrary, ReadsLittleEndianRecordWords) {
  const uint8_t bytes[4] = {0x01, 0x00, 0x80, 0x00};
  // Bytes 01 00 80 00, least significant first, read as 0x00800001.
  EXPECT_EQ(RecordU32(bytes), 0x00800001u);
}

}  // namespace
