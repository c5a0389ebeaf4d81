// Creation and destruction of a file's control block, through DOS.
#include "driver/fcb/control_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/bookkeeping_log.h"
#include "runtime/testing/string_stack_watch.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

using Kind = BookkeepingEvent::Kind;

// Collects only the kinds from the bookkeeping log, in logged order, so a test can compare the
// host calls of a whole creation or destruction with one vector.
std::vector<Kind> BookkeepingKinds() {
  std::vector<Kind> kinds;
  for (const auto& event : BookkeepingLog()) kinds.push_back(event.kind);
  return kinds;
}

// Each test starts and ends with a reset host, so log entries, the error state and blocks from one
// test never reach the next.
class ControlBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { DeclFixture::ResetHost(); }
  // Disarms any allocation fault a test left pending before resetting, so the fault cannot fire
  // outside the test that armed it.
  void TearDown() override {
    ClearAllocationFault();
    DeclFixture::ResetHost();
  }
  // One declaration shared by the test body; its block is built by the first call made through it.
  DeclFixture file_;
};

TEST_F(ControlBlockTest, CopiesTheDeclaration) {
  file_.SetName("data.dos");
  // The leading byte 5 is a length prefix, so only the next five characters are copied and the
  // trailing "XX" is dropped, as the check on owner shows.
  file_.SetOwner("\x05secretXX", kTextLengthPrefixed);
  file_.SetOptions("FILEBUFFERS=4096", kTextZeroTerminated);
  file_.SetRecordLength(100);

  ASSERT_EQ(file_.Call(OP_NOOP_92), 0u);
  ASSERT_EQ(DeclFixture::Error(), 0);

  const Drv_FCB* fcb = file_.fcb();
  ASSERT_NE(fcb, nullptr);
  EXPECT_STREQ(fcb->name, "data.dos");
  EXPECT_STREQ(fcb->owner, "secre");
  EXPECT_STREQ(fcb->options, "FILEBUFFERS=4096");
  // Comparing pointers, not texts: equal text at a different address proves the block holds its
  // own copy of the name.
  EXPECT_NE(Field(fcb->name), Field(file_.decl().name)) << "an owned copy";
  EXPECT_EQ(Field(fcb->decl), &file_.decl());
  EXPECT_EQ(Field(fcb->record), Field(file_.decl().record));
  EXPECT_EQ(Field(fcb->record_len), 100u);
  EXPECT_EQ(Field(fcb->fields), nullptr);
  EXPECT_EQ(Field(fcb->field_count), 0u);
  // A successful creation reports in this order: open, activate, then the state check and state
  // update of the call itself.
  EXPECT_EQ(BookkeepingKinds(),
            (std::vector<Kind>{Kind::kThreadedOpen, Kind::kActivate, Kind::kCheckState,
                               Kind::kUpdateState}));
}

// Each expected value is (attributes >> 1) & 0x3F: 0x14 becomes 0x0A, 0xFF loses bit 7 to become
// 0x3F, and 0x01 and 0x80 both fall out to 0.
TEST_F(ControlBlockTest, AttrsAreDeclarationBitsOneToSixMovedDown) {
  const struct {
    uint8_t attributes, attrs;
  } kCases[] = {{0x01, 0x00}, {0x80, 0x00}, {0x02, 0x01},
                {0x40, 0x20}, {0x14, 0x0A}, {0xFF, 0x3F}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.attributes));
    DeclFixture file;
    file.SetAttributes(c.attributes);
    file.Call(OP_NOOP_92);
    ASSERT_NE(file.fcb(), nullptr);
    EXPECT_EQ(Field(file.fcb()->attrs), c.attrs);
  }
}

// 65535 is the largest record length kept; one more fails creation with kErrRecordNotStorable and
// leaves no block.
TEST_F(ControlBlockTest, RecordLengthLimit) {
  file_.SetRecordLength(65535);
  file_.Call(OP_NOOP_92);
  EXPECT_EQ(DeclFixture::Error(), 0);
  EXPECT_NE(file_.fcb(), nullptr);

  DeclFixture too_long;
  too_long.SetRecordLength(65536);
  // Resetting after the setup lets the log checked below be read as this one call's sequence.
  DeclFixture::ResetHost();
  too_long.Call(OP_NOOP_92);
  EXPECT_EQ(DeclFixture::Error(), kErrRecordNotStorable);
  EXPECT_EQ(too_long.fcb(), nullptr);
  // Destroyed inside creation, which still reports to the host last; no
  // state check or handler follows a failed creation.
  EXPECT_EQ(BookkeepingKinds(),
            (std::vector<Kind>{Kind::kThreadedOpen, Kind::kDeactivate, Kind::kActivate}));
}

// Creation fails only when a count and its declarations are both present; a count alone or
// declarations alone are accepted. A failed creation ends its log on kActivate, a successful call
// on kUpdateState.
TEST_F(ControlBlockTest, KeysAndMemosNeedCountAndDeclarations) {
  uint8_t declarations[64] = {};
  const struct {
    uint8_t key_count;
    bool key_decls;
    uint8_t memo_count;
    bool memo_decls;
    int32_t error;
  } kCases[] = {
      {1, true, 0, false, kErrRecordNotStorable},
      {0, false, 2, true, kErrRecordNotStorable},
      {1, false, 0, false, 0},  // a count without declarations
      {0, true, 0, false, 0},   // declarations without a count
      {0, false, 1, false, 0},
      {0, false, 0, true, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.key_count) + " keys, " + std::to_string(c.memo_count) +
                 " memos");
    DeclFixture file;
    file.decl().key_count = c.key_count;
    file.decl().key_decls = c.key_decls ? declarations : nullptr;
    file.decl().memo_count = c.memo_count;
    file.decl().memo_decls = c.memo_decls ? declarations : nullptr;
    DeclFixture::ResetHost();

    file.Call(OP_NOOP_92);

    EXPECT_EQ(DeclFixture::Error(), c.error);
    EXPECT_EQ(file.fcb() != nullptr, c.error == 0);
    EXPECT_EQ(BookkeepingKinds().back(),
              c.error == 0 ? Kind::kUpdateState : Kind::kActivate);
  }
}

// With no block, destruction returns 0 yet still makes its kDeactivate call to the host.
TEST_F(ControlBlockTest, DestroyingNothingStillTellsTheHost) {
  EXPECT_EQ(DestroyFcb(&file_.decl()), 0);
  EXPECT_EQ(BookkeepingKinds(), std::vector<Kind>{Kind::kDeactivate});
}

// The count of outstanding allocations must return to its value before creation, which covers the
// block and the texts it owns.
TEST_F(ControlBlockTest, DestroyFreesEverythingTheBlockOwns) {
  const int64_t before = OutstandingBlocks();
  file_.Call(OP_NOOP_92);
  Drv_FCB* fcb = file_.fcb();
  ASSERT_NE(fcb, nullptr);
  // Owned texts that the host and the trace settings put in.
  fcb->label = drv_MakeCSTRING("label", -1);
  fcb->trace_name = drv_MakeCSTRING("DOS.LOG", -1);

  DestroyFcb(&file_.decl());

  EXPECT_EQ(file_.fcb(), nullptr);
  EXPECT_EQ(OutstandingBlocks(), before);
}

TEST_F(ControlBlockTest, NoMemoryForTheBlockFailsTheCallWith8) {
  DeclFixture::Push("x");
  const uint64_t fired = AllocationFaultsFired();
  // Only the first allocation fails, and it does not persist, so the call after the reset below
  // succeeds.
  FailAllocation(/*nth=*/1, /*persist=*/false);  // the block itself

  const uintptr_t result = file_.Call(79);

  EXPECT_EQ(AllocationFaultsFired(), fired + 1);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(DeclFixture::Error(), kErrNotEnoughMemory);
  EXPECT_EQ(file_.fcb(), nullptr);
  // The string result is pushed even when the block could not be made, and it is an empty text.
  EXPECT_EQ(StringStackDepth(), 1u) << "x popped and released, \"\" pushed";
  EXPECT_EQ(PopStringResult(), "");
  for (const auto& event : BookkeepingLog()) {
    EXPECT_NE(event.kind, Kind::kCheckState) << "no block: no state check";
    EXPECT_NE(event.kind, Kind::kUpdateState);
  }

  DeclFixture::ResetHost();
  file_.Call(OP_NOOP_92);
  EXPECT_EQ(DeclFixture::Error(), 0) << "the next call builds the block";
  EXPECT_NE(file_.fcb(), nullptr);
}

// Every allocation of a creation failed in turn: the call fails with 8 and
// leaves no block (a text that cannot be copied is not passed over as
// absent); the first run without a fault has every text.
TEST_F(ControlBlockTest, AllocationFailureSweep) {
  file_.SetOwner("owner");
  file_.SetOptions("options");
  const int64_t before = OutstandingBlocks();
  // n counts up until a run sees no fault, which means every allocation of a creation has been
  // failed once; each run must still leave no leaked allocation.
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    DeclFixture::ResetHost();
    const uint64_t fired = AllocationFaultsFired();
    FailAllocation(n, /*persist=*/false);
    file_.Call(OP_NOOP_92);
    // Read before the fault is cleared, since clearing would hide whether the nth allocation was
    // reached.
    const bool faulted = AllocationFaultsFired() != fired;
    ClearAllocationFault();

    const int32_t error = DeclFixture::Error();
    EXPECT_EQ(error, faulted ? kErrNotEnoughMemory : 0);
    EXPECT_EQ(file_.fcb() == nullptr, error != 0);
    if (error == 0) {
      const Drv_FCB* fcb = file_.fcb();
      EXPECT_NE(fcb->name, nullptr);
      EXPECT_NE(fcb->owner, nullptr);
      EXPECT_NE(fcb->options, nullptr);
      // Destroyed so the next run creates afresh and the leak check compares like with like.
      DestroyFcb(&file_.decl());
    }
    EXPECT_EQ(OutstandingBlocks(), before);
    if (!faulted) break;
  }
}

}  // namespace

}  // namespace q9dos
