// The host API and the loader against the real driver library.
#include "runtime/api/host_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/api/driver_library.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/string_stack_watch.h"

namespace q9dos {

namespace {

#if defined(_WIN32)
// The real driver library of this build, loaded fresh for every HostApiTest.
constexpr const char* kDriverLibrary = "Q9DOSX.dll";
#else
constexpr const char* kDriverLibrary = "libq9dosx.so";
#endif

// Fills only the name and the record length; every other declaration field keeps its default.
FileDeclaration Declaration(const std::string& name, uint32_t record_len) {
  FileDeclaration declaration;
  declaration.name = name;
  declaration.record_len = record_len;
  return declaration;
}

class HostApiTest : public ::testing::Test {
 protected:
  // An ASSERT in SetUp ends the test before its body runs when the library does not load.
  void SetUp() override {
    std::string message;
    ASSERT_EQ(DriverLibrary::Load(std::string(Q9_BINARY_DIR) + "/" + kDriverLibrary,
                                  &driver_, &message),
              0)
        << message;
  }
  DriverLibrary driver_;
};

TEST_F(HostApiTest, LoaderReadsTheRegistrationRecord) {
  EXPECT_STREQ(driver_.Registration()->driver_name, "DOS");
  // The real driver lists 36 operations and 18 types, and OP_ADD comes first among the operations.
  EXPECT_EQ(driver_.SupportedOperations().size(), 36u);
  EXPECT_EQ(driver_.SupportedTypes().size(), 18u);
  EXPECT_EQ(driver_.SupportedOperations().front(), OP_ADD);
}

TEST_F(HostApiTest, CallsReturnValueTextAndError) {
  HostFile file(driver_.Entry(), Declaration("HOSTAPI.DAT", 10));
  // OP_DRIVER_ENTRY answers with the entry pointer itself, with no error and an empty message.
  CallResult entry = file.Call(OP_DRIVER_ENTRY);
  EXPECT_EQ(entry.value, reinterpret_cast<uintptr_t>(driver_.Entry()));
  EXPECT_EQ(entry.error, 0);
  EXPECT_EQ(entry.Message(), "");

  CallResult unserved = file.Call(3);
  EXPECT_EQ(unserved.error, kErrNotServed);
  EXPECT_NE(unserved.Message().find("80"), std::string::npos);

  // Code 79 takes one string and answers an empty string result.
  CallResult popped = file.Call(79, {}, {"ignored"});
  EXPECT_EQ(popped.error, kErrNotServed);
  EXPECT_TRUE(popped.has_text);
  EXPECT_EQ(popped.text, "");
  // The string argument given to code 79 must be consumed even though the call is not served: the
  // string stack ends empty.
  EXPECT_EQ(StringStackDepth(), 0u);
}

TEST_F(HostApiTest, DestructorDropsTheControlBlock) {
  // Counting outstanding blocks before the file exists lets the test see that the call allocated a
  // control block and that the destructor released it.
  const int64_t before = OutstandingBlocks();
  {
    HostFile file(driver_.Entry(), Declaration("HOSTAPI.DAT", 10));
    file.Call(OP_NOOP_92);
    ASSERT_NE(file.Fcb(), nullptr);
    EXPECT_GT(OutstandingBlocks(), before);
  }
  EXPECT_EQ(OutstandingBlocks(), before);
}

// Clearing a record before a read follows the class descriptor, which may
// state a longer record than the declaration: the record buffer holds it.
TEST_F(HostApiTest, RecordBufferHoldsTheDescriptorsLongerRecord) {
  // The file holds eight bytes, while the declaration states 4-byte records and the descriptor
  // states 64.
  std::ofstream("HOSTAPI_LONG.DAT", std::ios::binary) << "abcdefgh";
  FileDeclaration declaration = Declaration("HOSTAPI_LONG.DAT", 4);
  declaration.class_desc = ClassDescriptorBuilder().RecordSize(64).Build();
  HostFile file(driver_.Entry(), declaration);
  ASSERT_EQ(file.Call(OP_OPEN, {0x20}).error, 0);
  ASSERT_EQ(file.Call(OP_GET, {5}).error, 0);
  // RecordBytes gives the declared 4-byte record, not the descriptor's 64 bytes.
  EXPECT_EQ(file.RecordBytes(), "efgh");
  file.Call(OP_CLOSE);
  std::remove("HOSTAPI_LONG.DAT");
}

TEST(OpcodeByName, AcceptsNamesWithOrWithoutPrefixInAnyCase) {
  EXPECT_EQ(OpcodeByName("OP_NEXT"), OP_NEXT);
  EXPECT_EQ(OpcodeByName("previous"), OP_PREVIOUS);
  EXPECT_EQ(OpcodeByName("op_get_len"), OP_GET_LEN);
  // An unknown name yields -1 rather than a host error code.
  EXPECT_EQ(OpcodeByName("NOSUCH"), -1);
}

}  // namespace

}  // namespace q9dos
