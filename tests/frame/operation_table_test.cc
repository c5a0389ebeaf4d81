// The rows that the operation table itself serves, and the answer to codes
// without a row.
#include <gtest/gtest.h>

#include <string>

#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/bookkeeping_log.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

// Every test starts and ends with a reset host; file_ gets its block from the first call made
// through it.
class OperationTableTest : public ::testing::Test {
 protected:
  void SetUp() override { DeclFixture::ResetHost(); }
  void TearDown() override { DeclFixture::ResetHost(); }
  DeclFixture file_;
};

// The answer is the one-based place of the current key among the block's keys, and 0 when there is
// no current key.
TEST_F(OperationTableTest, KeyIndexIsThePlaceOfTheCurrentKey) {
  EXPECT_EQ(file_.Call(OP_KEY_INDEX), 0u) << "no current key";
  EXPECT_EQ(DeclFixture::Error(), 0);

  // The host attaches its keys to the block and picks the current one.
  Drv_KCB keys[4] = {};
  // The first call above built the block, so fcb() is non-null here; the array lives on the stack,
  // so current_key is cleared before it goes out of scope.
  file_.fcb()->keys = keys;
  file_.fcb()->key_count = 4;
  for (uintptr_t place = 1; place <= 4; ++place) {
    file_.fcb()->current_key = &keys[place - 1];
    EXPECT_EQ(file_.Call(OP_KEY_INDEX), place);
    EXPECT_EQ(DeclFixture::Error(), 0);
  }
  file_.fcb()->current_key = nullptr;
  EXPECT_EQ(file_.Call(OP_KEY_INDEX), 0u);
}

// The answer is the address of DOS itself, the same entry stored in the registration record.
TEST_F(OperationTableTest, DriverEntryIsTheAddressOfDos) {
  EXPECT_EQ(file_.Call(OP_DRIVER_ENTRY), reinterpret_cast<uintptr_t>(&DOS));
  EXPECT_EQ(DeclFixture::Error(), 0);
}

// Even codes that do nothing build the block and make exactly one state check and one state
// update, the update carrying the code and error 0.
TEST_F(OperationTableTest, NoOperationsStillRunTheFrame) {
  for (int32_t opcode : {OP_NOOP_92, OP_NOOP_93}) {
    SCOPED_TRACE(opcode);
    DeclFixture::ResetHost();
    EXPECT_EQ(file_.Call(opcode), 0u);
    EXPECT_EQ(DeclFixture::Error(), 0);
    EXPECT_NE(file_.fcb(), nullptr);
    int checks = 0, updates = 0;
    for (const auto& event : BookkeepingLog()) {
      checks += event.kind == BookkeepingEvent::kCheckState;
      updates += event.kind == BookkeepingEvent::kUpdateState && event.opcode == opcode &&
                 event.error == 0;
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(updates, 1);
  }
}

// Codes with no row, including negative ones and ones above 255, answer 0 and set kErrNotServed
// both in the error state and in the block's last_error.
TEST_F(OperationTableTest, CodesWithoutRowFailWith80) {
  for (int32_t opcode : {0, 3, 8, 75, 94, 255, 256, 1000, -1, -74}) {
    SCOPED_TRACE(opcode);
    DeclFixture::ResetHost();
    EXPECT_EQ(file_.Call(opcode), 0u);
    EXPECT_EQ(DeclFixture::Error(), kErrNotServed);
    EXPECT_EQ(Field(file_.fcb()->last_error), kErrNotServed);
  }
}

}  // namespace

}  // namespace q9dos
