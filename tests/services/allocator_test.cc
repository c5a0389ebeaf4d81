/*
 * Checks the runtime allocator's block and request counts, its one-shot and persistent injected
 * faults, and swapping in a host memory table through SetMemoryServices.
 */
#include "runtime/services/allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/testing/allocation_faults.h"

namespace q9dos {

namespace {

class AllocatorTest : public ::testing::Test {
 protected:
  // The fault is cleared after each test, so a test that fails part-way does not leave failures
  // behind for the tests that follow.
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
  // Alloc, AllocZero and Realloc each count as one request, giving 3. The block count comes from
  // Alloc and AllocZero only.
  EXPECT_EQ(AllocationCount(), made + 3);
  Qor$Free(a);
  Qor$Free(b);
  // Freeing null must leave both counts alone.
  Qor$Free(nullptr);
  EXPECT_EQ(OutstandingBlocks(), before);
}

TEST_F(AllocatorTest, AllocZeroClearsAndReallocKeepsContents) {
  auto* block = static_cast<unsigned char*>(Qor$AllocZero(64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], 0) << i;
  std::memcpy(block, "abcdef", 6);
  // Growing to 1 MiB must keep the first bytes.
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
  // Requests of every kind count toward nth. Here the third fails, and the fourth succeeds because
  // the fault does not persist.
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
  // A failing Realloc returns null while the old block stays valid and counted. That is why the
  // block is still freed after the fault is cleared.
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

// A host's memory table: passes every call on to the table it took over
// from, fills new blocks with 0xAB, and logs each call ("a5": alloc of 5
// bytes, "r1": resize to 1, "f": release).
class HostTable {
 public:
  // The table takes over from the one in force and gives it back when destroyed. previous_ is
  // static because the table's functions are static and get no object.
  HostTable() { previous_ = SetMemoryServices(&kTable); }
  ~HostTable() { SetMemoryServices(previous_); }
  static std::string log;

 private:
  static void* Alloc(size_t size) {
    log += "a" + std::to_string(size) + " ";
    void* block = previous_->alloc(size);
    // Filling new blocks with 0xAB makes the test fail unless AllocZero's zeros come from the
    // runtime clearing the block.
    if (block != nullptr) std::memset(block, 0xAB, size);
    return block;
  }
  static void* Resize(void* block, size_t size) {
    log += "r" + std::to_string(size) + " ";
    return previous_->resize(block, size);
  }
  static void Release(void* block) {
    log += "f ";
    previous_->release(block);
  }
  static constexpr MemoryServices kTable = {sizeof(MemoryServices), Alloc, Resize,
                                            Release};
  static const MemoryServices* previous_;
};
std::string HostTable::log;
const MemoryServices* HostTable::previous_ = nullptr;

TEST(MemoryServices, AHostTableGetsRequestsAfterTheRuntimesRules) {
  HostTable::log.clear();
  {
    HostTable table;
    void* empty = Qor$Alloc(0);
    auto* zeroed = static_cast<unsigned char*>(Qor$AllocZero(5));
    void* grown = Qor$Realloc(nullptr, 3);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(zeroed, nullptr);
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(zeroed[i], 0) << i;
    grown = Qor$Realloc(grown, 0);
    ASSERT_NE(grown, nullptr);
    Qor$Free(nullptr);
    Qor$Free(empty);
    Qor$Free(zeroed);
    Qor$Free(grown);
  }
  // Traced: Alloc(0) gives a1, AllocZero(5) gives a5, Realloc(null, 3) gives a3, Realloc to 0
  // gives r1, Free(null) gives nothing, and the three frees give three f.
  EXPECT_EQ(HostTable::log, "a1 a5 a3 r1 f f f ")
      << "0 bytes ask for 1, Realloc of null allocates, Free of null is "
         "never passed on";
  // Once the destructor has restored the previous table, this request must not reach the host
  // table.
  void* after = Qor$Alloc(1);
  Qor$Free(after);
  EXPECT_EQ(HostTable::log, "a1 a5 a3 r1 f f f ")
      << "the table taken out of force gets nothing more";
}

TEST(MemoryServices, NullRestoresTheRuntimesOwnTable) {
  // The call returns the table that was in force. Passing null must put the runtime's own table
  // back, so the request below must not change AllocationCount.
  const MemoryServices* in_force = SetMemoryServices(nullptr);
  ASSERT_NE(in_force, nullptr);
  const uint64_t made = AllocationCount();
  void* block = Qor$Alloc(8);
  EXPECT_NE(block, nullptr);
  Qor$Free(block);
  SetMemoryServices(in_force);
  EXPECT_EQ(AllocationCount(), made)
      << "the tests' counting table, out of force, saw a request";
}

}  // namespace

}  // namespace q9dos
