// Module start-up and shutdown, the list queue and the scratch buffer.
#include "driver/frame/module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "driver/base/scratch_buffer.h"
#include "driver/frame/list_queue.h"
#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/module_counts.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

// Releases the shared scratch buffer around every test, so each one starts from a capacity of 0.
class ScratchBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { ReleaseScratchBuffer(); }
  void TearDown() override {
    ClearAllocationFault();
    ReleaseScratchBuffer();
  }
};

// Capacity grows to a value whose low byte is all ones: a request for 4 gets 255, a request for
// 256 gets 511, and 300 fits in 511 without growing.
TEST_F(ScratchBufferTest, GrowsToCapacitiesWithTheLowByteSet) {
  EXPECT_EQ(ScratchBuffer(0), nullptr) << "nothing asked, nothing allocated";

  // Counting allocations shows that requests up to the current capacity reuse the same block.
  const uint64_t allocations = AllocationCount();
  void* block = ScratchBuffer(4);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ScratchBufferCapacity(), 255u);
  EXPECT_EQ(ScratchBuffer(16), block);
  EXPECT_EQ(ScratchBuffer(255), block);
  EXPECT_EQ(AllocationCount(), allocations + 1) << "no reallocation";

  std::memcpy(block, "kept", 4);
  // Growth keeps the old contents, so the four bytes written before are still at the start of the
  // larger block.
  void* grown = ScratchBuffer(256);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(ScratchBufferCapacity(), 511u);
  EXPECT_EQ(std::memcmp(grown, "kept", 4), 0);
  ScratchBuffer(300);
  EXPECT_EQ(ScratchBufferCapacity(), 511u);
}

// After a release the capacity reads 0 and the next request allocates again instead of reusing
// freed memory.
TEST_F(ScratchBufferTest, ReleaseMakesTheNextRequestAllocateAnew) {
  ASSERT_NE(ScratchBuffer(300), nullptr);
  ReleaseScratchBuffer();
  EXPECT_EQ(ScratchBufferCapacity(), 0u);

  const uint64_t allocations = AllocationCount();
  EXPECT_NE(ScratchBuffer(4), nullptr);
  EXPECT_EQ(AllocationCount(), allocations + 1);
  EXPECT_EQ(ScratchBufferCapacity(), 255u);
}

// A growth whose allocation fails returns null but leaves the old block, its capacity of 255 and
// its contents in place.
TEST_F(ScratchBufferTest, FailedGrowthKeepsTheBlock) {
  void* block = ScratchBuffer(4);
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "kept", 4);
  FailAllocation(/*nth=*/1, /*persist=*/false);

  EXPECT_EQ(ScratchBuffer(1000), nullptr);

  EXPECT_EQ(ScratchBufferCapacity(), 255u);
  EXPECT_EQ(ScratchBuffer(4), block);
  EXPECT_EQ(std::memcmp(block, "kept", 4), 0);
}

// Each of the two entries names one routine for both startup and shutdown; the entries carry
// priorities 5 and 16.
TEST(ModuleDescriptor, TwoRoutinesServingStartupAndShutdown) {
  const ModuleDescriptor& module = DriverModule();
  EXPECT_EQ(module.size, sizeof(ModuleDescriptor));
  ASSERT_EQ(module.init_end - module.init_begin, 2);
  EXPECT_EQ(Field(module.init_begin[0].priority), 5u);
  EXPECT_EQ(Field(module.init_begin[0].startup), &ListQueueRoutine);
  EXPECT_EQ(Field(module.init_begin[0].shutdown), &ListQueueRoutine);
  EXPECT_EQ(Field(module.init_begin[1].priority), 16u);
  EXPECT_EQ(Field(module.init_begin[1].startup), &ScratchRoutine);
  EXPECT_EQ(Field(module.init_begin[1].shutdown), &ScratchRoutine);
}

// The list queue's header points at its record and at its class descriptor, and gives a record
// size of 256.
TEST(ListQueue, HeaderAndClassDescriptor) {
  const ListQueueHeader& header = ListQueue();
  EXPECT_NE(header.record, nullptr);
  EXPECT_EQ(header.class_desc, ListQueueDescriptor());
  EXPECT_EQ(header.zero, 0u);
  EXPECT_EQ(header.record_size, 256u);
  const uint8_t kDescriptor[34] = {0x16, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00,
                                   0x00, 0x22, 0x00, 0x00, 0x00, 0x12, 0x02, 0x21, 0x00,
                                   'I',  'T',  'M',  'L',  'I',  'S',  'T',  ':',  'I',
                                   'T',  'M',  'N',  'A',  'M',  'E',  0x00};
  // The descriptor is compared byte for byte with the fixed 34-byte table above.
  EXPECT_EQ(std::memcmp(ListQueueDescriptor(), kDescriptor, 34), 0);
}

TEST(LibraryEntry, AttachStartsAndDetachStopsTheModule) {
  // Adding the reason to this handle gives each thread call a distinct value, showing that each
  // call stores its own handle.
  constexpr uintptr_t kHandle = 0x5A5A0000;
  const size_t started = StartedModuleCount();
  const uint64_t inits = ModuleInitCalls();

  // Every reason answers 1; only process attach and detach start or stop the module.
  EXPECT_EQ(LibraryEntry(kHandle, kProcessAttach, nullptr), 1);
  EXPECT_EQ(ModuleHandle(), kHandle);
  EXPECT_EQ(StartedModuleCount(), started + 1);
  EXPECT_EQ(ModuleInitCalls(), inits + 1) << "the list queue routine ran";
  // Its record, one fixed string over 256 bytes, was cleared to blanks.
  const auto* record = static_cast<const uint8_t*>(ListQueue().record);
  EXPECT_EQ(std::count(record, record + 256, ' '), 256);
  // Allocating scratch here makes it observable that thread events keep it and process detach
  // frees it.
  ASSERT_NE(ScratchBuffer(4), nullptr);

  for (uint32_t reason : {kThreadAttach, kThreadDetach}) {
    EXPECT_EQ(LibraryEntry(kHandle + reason, reason, nullptr), 1);
    EXPECT_EQ(ModuleHandle(), kHandle + reason);
    EXPECT_EQ(StartedModuleCount(), started + 1);
  }
  EXPECT_EQ(ScratchBufferCapacity(), 255u) << "threads leave it alone";

  EXPECT_EQ(LibraryEntry(kHandle, kProcessDetach, nullptr), 1);
  EXPECT_EQ(StartedModuleCount(), started);
  EXPECT_EQ(ScratchBufferCapacity(), 0u) << "the scratch routine freed it";
}

}  // namespace

}  // namespace q9dos
