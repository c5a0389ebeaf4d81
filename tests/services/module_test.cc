/*
 * Checks the module start and stop services. __sysinit runs the start routine of each entry in a
 * descriptor in ascending priority, and adds one to the started-module count. __systerm runs the
 * stop routines of a started handle in descending priority, and does so only once. g_calls is a
 * trace shared by all the tests: each routine appends to it, and SetUp empties it. The tests also
 * check which descriptors are refused, that a handle already started cannot start again, and that
 * Qor$init and Qor$FREEqueue accept the inputs shown.
 */
#include "runtime/services/module.h"

#include <gtest/gtest.h>

#include <string>

#include "host/host_errors.h"
#include "runtime/testing/module_counts.h"

namespace q9dos {

namespace {

std::string g_calls;

// Each routine takes the shutdown flag, so one function serves as both start routine (0) and stop
// routine (nonzero), and the trace shows which one ran.
void First(int shutdown) { g_calls += shutdown ? "f1 " : "f0 "; }
void Middle(int shutdown) { g_calls += shutdown ? "m1 " : "m0 "; }
void Last(int shutdown) { g_calls += shutdown ? "l1 " : "l0 "; }

// Listed out of order on purpose: priority decides, not the table order.
const ModuleInitEntry kEntries[] = {
    {16, Last, Last},
    {5, First, First},
    {9, Middle, nullptr},
};

// The first field is the struct size, which __sysinit checks; the two pointers span the whole of
// kEntries.
ModuleDescriptor Descriptor() {
  return {sizeof(ModuleDescriptor), std::begin(kEntries), std::end(kEntries)};
}

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
};

TEST_F(ModuleTest, StartsAscendingAndStopsDescending) {
  const ModuleDescriptor module = Descriptor();
  const size_t started = StartedModuleCount();
  // Priorities 5, 9 and 16 belong to First, Middle and Last, so the trace reads f0 m0 l0.
  ASSERT_EQ(__sysinit(&module, 0x1000), 0);
  EXPECT_EQ(g_calls, "f0 m0 l0 ");
  EXPECT_EQ(StartedModuleCount(), started + 1);
  g_calls.clear();
  __systerm(0x1000);
  EXPECT_EQ(g_calls, "l1 f1 ") << "a null shutdown routine is skipped";
  EXPECT_EQ(StartedModuleCount(), started);
  g_calls.clear();
  __systerm(0x1000);  // already stopped: nothing runs twice
  EXPECT_EQ(g_calls, "");
}

TEST_F(ModuleTest, RefusesBadDescriptorsAndSecondStart) {
  ModuleDescriptor module = Descriptor();
  EXPECT_EQ(__sysinit(nullptr, 0x2000), kErrInvalidParameter);
  // A size of 4 is smaller than the struct, so the descriptor is refused.
  module.size = 4;
  EXPECT_EQ(__sysinit(&module, 0x2000), kErrInvalidParameter);
  module = Descriptor();
  // Swapping the pointers puts begin after end, giving a reversed range.
  std::swap(module.init_begin, module.init_end);
  EXPECT_EQ(__sysinit(&module, 0x2000), kErrInvalidParameter);
  EXPECT_EQ(g_calls, "");

  module = Descriptor();
  ASSERT_EQ(__sysinit(&module, 0x2000), 0);
  g_calls.clear();
  EXPECT_EQ(__sysinit(&module, 0x2000), kErrAlreadyExists);
  EXPECT_EQ(g_calls, "");
  __systerm(0x2000);
}

TEST_F(ModuleTest, EmptyTableAndUnknownHandle) {
  // Null begin and end pointers give an empty table, which starts with no routine to run.
  const ModuleDescriptor empty{sizeof(ModuleDescriptor), nullptr, nullptr};
  EXPECT_EQ(__sysinit(&empty, 0x3000), 0);
  __systerm(0x3000);
  // 0xDEAD was never started; the test only requires that stopping it returns.
  __systerm(0xDEAD);
}

TEST_F(ModuleTest, InitAndQueueRelease) {
  const uint64_t calls = ModuleInitCalls();
  Qor$init();
  EXPECT_EQ(ModuleInitCalls(), calls + 1);
  unsigned char record[256] = {};
  // The first word of the header points at record and the last holds 256, the size of record; the
  // middle words are zero.
  uintptr_t header[4] = {reinterpret_cast<uintptr_t>(record), 0, 0, 256};
  Qor$FREEqueue(header);
  Qor$FREEqueue(nullptr);
}

}  // namespace

}  // namespace q9dos
