#include "runtime/services/allocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace q9dos {

namespace {

class AllocatorTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearAllocationFault(); }
};

TEST_F(AllocatorTest, CountsBlocksUntilFreed) {
  const int64_t before = OutstandingBlocks();
  const uint64_t made = AllocationCount();
  void* a = Qor$Alloc(10);
  void* b = Qor$AllocZero(0);  // zero bytes still give a usable block
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(OutstandingBlocks(), before + 2);
  a = Qor$Realloc(a, 4000);  // resizing keeps the block count
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(OutstandingBlocks(), before + 2);
  EXPECT_EQ(AllocationCount(), made + 3);
  Qor$Free(a);
  Qor$Free(b);
  Qor$Free(nullptr);
  EXPECT_EQ(OutstandingBlocks(), before);
}

TEST_F(AllocatorTest, AllocZeroClearsAndReallocKeepsContents) {
  auto* block = static_cast<unsigned char*>(Qor$AllocZero(64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], 0) << i;
  std::memcpy(block, "abcdef", 6);
  block = static_cast<unsigned char*>(Qor$Realloc(block, 1 << 20));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, "abcdef", 6), 0);
  Qor$Free(block);
}

TEST_F(AllocatorTest, ReallocOfNullAllocates) {
  const int64_t before = OutstandingBlocks();
  void* block = Qor$Realloc(nullptr, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(OutstandingBlocks(), before + 1);
  Qor$Free(block);
}

TEST_F(AllocatorTest, FailsTheNthRequestOnce) {
  const uint64_t fired = AllocationFaultsFired();
  FailAllocation(/*nth=*/3, /*persist=*/false);
  void* first = Qor$Alloc(1);
  void* second = Qor$AllocZero(1);
  void* third = Qor$Alloc(1);
  void* fourth = Qor$Alloc(1);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_NE(fourth, nullptr);
  EXPECT_EQ(AllocationFaultsFired(), fired + 1);
  Qor$Free(first);
  Qor$Free(second);
  Qor$Free(fourth);
}

TEST_F(AllocatorTest, PersistentFaultKeepsFailingAndLeavesBlockIntact) {
  auto* block = static_cast<char*>(Qor$Alloc(4));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "keep", 4);
  const int64_t outstanding = OutstandingBlocks();
  FailAllocation(/*nth=*/1, /*persist=*/true);
  EXPECT_EQ(Qor$Realloc(block, 100), nullptr);
  EXPECT_EQ(Qor$Alloc(1), nullptr);
  EXPECT_EQ(Qor$AllocZero(1), nullptr);
  EXPECT_EQ(OutstandingBlocks(), outstanding);
  EXPECT_EQ(std::memcmp(block, "keep", 4), 0);  // the old block is untouched
  ClearAllocationFault();
  void* after = Qor$Alloc(1);
  EXPECT_NE(after, nullptr);
  Qor$Free(after);
  Qor$Free(block);
}

}  // namespace

}  // namespace q9dos
