/*
 * Tests DriverLibrary::Load on libraries that must be refused and on one that must be accepted.
 * The refused ones are the build's runtime library, a missing file and one fake driver per
 * registration-record fault. Each refusal must return kErrNotDriver and leave the library
 * unloaded. Where a fake driver is refused, the message must start with the path and a fixed
 * reason. The accepted fake record is checked field by field through the loader's accessors.
 */
#include "runtime/api/driver_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_errors.h"

namespace q9dos {

namespace {

#if defined(_WIN32)
// The runtime library of this build, which loads but has no Dos$DrvReg record.
constexpr const char* kRuntimeLibrary = "q9runx.dll";
constexpr const char* kLibrarySuffix = ".dll";
#else
constexpr const char* kRuntimeLibrary = "libq9runx.so";
constexpr const char* kLibrarySuffix = ".so";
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
  EXPECT_EQ(DriverLibrary::Load(InBinaryDir("no-such-driver.lib"), &library, &message),
            kErrNotDriver);
  EXPECT_FALSE(library.Loaded());
  EXPECT_NE(message.find("cannot load driver library"), std::string::npos) << message;
}

// The stand-in drivers of tests/api/fake_driver, built for this test.
std::string FakeDriver(const std::string& variant) {
  return InBinaryDir("fake_driver_" + variant + kLibrarySuffix);
}

TEST(DriverLibrary, LoadsARecordThatFits) {
  DriverLibrary library;
  std::string message;
  ASSERT_EQ(DriverLibrary::Load(FakeDriver("fits"), &library, &message), 0) << message;
  EXPECT_STREQ(library.Registration()->driver_name, "FAKE");
  void* const recorded = library.Registration()->entry;  // packed: copied
  EXPECT_EQ(reinterpret_cast<void*>(library.Entry()), recorded);
  // The fits variant's lists hold one operation, 25, and one type, 1.
  EXPECT_EQ(library.SupportedOperations(), std::vector<uint8_t>{25});
  EXPECT_EQ(library.SupportedTypes(), std::vector<uint8_t>{1});
}

TEST(DriverLibrary, RefusesARecordThatDoesNotFitThisHost) {
  // Expected sizes come from this host's own structs, so the same reasons hold on either pointer
  // width.
  const std::string this_fcb = std::to_string(sizeof(Drv_FCB));
  const std::string this_field = std::to_string(sizeof(FieldInfo));
  // The field entry size written by the fake driver's other_width variant: 65 on a host with
  // 4-byte pointers, else 49.
  const std::string other_field = sizeof(void*) == 4 ? "65" : "49";
  const struct {
    const char* variant;
    std::string reason;
  } kCases[] = {
      {"empty_name", "its registration record has no driver name"},
      {"unterminated_name", "its registration record has no driver name"},
      {"wrong_entry", "its registration record does not point at its DOS entry point"},
      {"other_width", "its field entry size " + other_field +
                          " differs from this host's " + this_field +
                          " (built for another pointer width or record "
                          "layout)"},
      {"fcb_layout", "its file control block size " +
                         std::to_string(sizeof(Drv_FCB) + 1) +
                         " differs from this host's " + this_fcb},
      {"no_lists", "its registration record has no lists"},
  };
  for (const auto& c : kCases) {
    DriverLibrary library;
    std::string message;
    const std::string path = FakeDriver(c.variant);
    EXPECT_EQ(DriverLibrary::Load(path, &library, &message), kErrNotDriver) << c.variant;
    EXPECT_FALSE(library.Loaded()) << c.variant;
    // rfind at position 0 returning 0 means the message starts with the path and the reason. Any
    // text after the reason is allowed.
    EXPECT_EQ(message.rfind(path + " is not a usable driver library: " + c.reason, 0), 0u)
        << c.variant << ": " << message;
  }
}

TEST(DriverLibrary, ReadsLittleEndianRecordWords) {
  const uint8_t bytes[4] = {0x01, 0x00, 0x80, 0x00};
  // Byte 0 is the least significant, so 01 00 80 00 reads as 0x00800001.
  EXPECT_EQ(RecordU32(bytes), 0x00800001u);
}

}  // namespace

}  // namespace q9dos
