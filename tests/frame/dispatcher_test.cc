// The per-call frame of DOS, observed from the host's side: string stack,
// error state, bookkeeping calls and the control block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "host/driver_entry.h"
#include "host/driver_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/bookkeeping_log.h"
#include "runtime/testing/string_stack_watch.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { DeclFixture::ResetHost(); }
  void TearDown() override { DeclFixture::ResetHost(); }

  // The created flag that drv_update_state received in the latest call.
  static int32_t LastCreatedFlag() {
    for (auto log = BookkeepingLog(); !log.empty(); log.pop_back()) {
      if (log.back().kind == BookkeepingEvent::kUpdateState) {
        return log.back().created;
      }
    }
    return -1;
  }

  // Pops the top string and tells whether it was pushed as a null text.
  static bool TopStringIsNull() {
    CountedString slot{nullptr, 0};
    Qor$PopTemp(&slot);
    bool is_null = slot.text == nullptr;
    Qor$freestr(&slot);
    return is_null;
  }

  DeclFixture file_;
};

TEST_F(DispatcherTest, QueryTouchesNeitherHostNorDeclaration) {
  DeclFixture::Push("kept");
  Qor$seterror(kErrAccessDenied);
  const FileDecl before = file_.decl();

  EXPECT_EQ(file_.Call(OP_QUERY), 0u);

  EXPECT_EQ(file_.fcb(), nullptr);
  EXPECT_EQ(std::memcmp(&before, &file_.decl(), sizeof(FileDecl)), 0);
  EXPECT_EQ(StringStackDepth(), 1u);
  EXPECT_EQ(DeclFixture::Error(), kErrAccessDenied);
  EXPECT_TRUE(BookkeepingLog().empty()) << "not even Qor$ThreadedFileOpen";
}

// Codes without a row that the frame's sets still hold: the strings are
// taken and released, the string result is pushed, the call fails with 80.
TEST_F(DispatcherTest, CodesWithoutRowPassThroughTheFrame) {
  const struct {
    int32_t opcode;
    const char* left_on_stack;  // of "a b c", top last, after the call
    bool pushes_result;
    uintptr_t result;
  } kCases[] = {
      {2, "a b c", false, 1},  // flag result: 1 on failure
      {3, "a b c", false, 0},  // in no set
      {79, "a b", true, 0},    // one string in, string result out
      {34, "a", false, 0},     // two strings and a key
      {62, "a b c", true, 0},  // key and string result
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("opcode " + std::to_string(c.opcode));
    DeclFixture::ResetHost();
    for (const char* s : {"a", "b", "c"}) DeclFixture::Push(s);
    Drv_KCB kcb{};
    KeyDecl key_decl{};
    key_decl.kcb = &kcb;

    const uintptr_t result =
        file_.Call(c.opcode, {reinterpret_cast<uintptr_t>(&key_decl)});

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(DeclFixture::Error(), kErrNotServed);
    EXPECT_EQ(DeclFixture::ErrorFile(), &file_.decl());
    ASSERT_NE(file_.fcb(), nullptr);
    EXPECT_EQ(Field(file_.fcb()->last_error), kErrNotServed);
    if (c.pushes_result) {
      EXPECT_TRUE(TopStringIsNull()) << "a block exists: null, length 0";
    }
    std::string left;
    while (StringStackDepth() > 0) {
      left = PopStringResult() + (left.empty() ? "" : " ") + left;
    }
    EXPECT_EQ(left, c.left_on_stack);
  }
}

TEST_F(DispatcherTest, MissingArgumentBlockReadsAsZeros) {
  DeclFixture::Push("value");
  DeclFixture::Push("name");
  // A key operation with no block to take its KeyDecl from: no key.
  EXPECT_EQ(DOS(34, &file_.decl(), nullptr), 0u);
  EXPECT_EQ(DeclFixture::Error(), kErrNotServed);
  EXPECT_EQ(StringStackDepth(), 0u);
  EXPECT_EQ(DOS(OP_KEY_INDEX, &file_.decl(), nullptr), 0u);
  EXPECT_EQ(DeclFixture::Error(), kErrNotServed) << "no new error";
}

TEST_F(DispatcherTest, FailedEofReturnsOne) {
  // The host refuses OP_EOF on a file that is not open.
  EXPECT_EQ(file_.Call(OP_EOF), 1u);
  EXPECT_EQ(DeclFixture::Error(), kErrFileNotOpen);
}

// A call that the host's state check answers with -1 is skipped without a
// report: the error state keeps what it had, last_error becomes 0, the
// bookkeeping still hears -1, and a flag-result code answers 1.
TEST_F(DispatcherTest, CallSkippedByTheStateCheckIsNotReported) {
  file_.Call(OP_NOOP_92);
  ASSERT_NE(file_.fcb(), nullptr);
  struct Skip {
    Skip() { OverrideStateCheck(-1); }
    ~Skip() { ClearStateCheckOverride(); }
  };
  for (const auto& [opcode, value] : {std::pair{OP_EOF, 1u}, {OP_NEXT, 0u}}) {
    SCOPED_TRACE(opcode);
    Qor$seterror(kErrAccessDenied);
    file_.fcb()->last_error = kErrAccessDenied;
    uintptr_t result;
    {
      Skip skip;
      result = file_.Call(opcode);
    }
    EXPECT_EQ(result, value);
    EXPECT_EQ(DeclFixture::Error(), kErrAccessDenied);
    EXPECT_EQ(Field(file_.fcb()->last_error), 0);
    const BookkeepingEvent last = BookkeepingLog().back();
    EXPECT_EQ(last.kind, BookkeepingEvent::kUpdateState);
    EXPECT_EQ(last.error, -1);
  }
}

TEST_F(DispatcherTest, StringResultWithoutBlockIsEmptyText) {
  file_.SetRecordLength(65536);
  DeclFixture::Push("x");

  file_.Call(79);

  EXPECT_EQ(DeclFixture::Error(), kErrRecordNotStorable);
  EXPECT_EQ(file_.fcb(), nullptr);
  ASSERT_EQ(StringStackDepth(), 1u) << "x popped, result pushed";
  EXPECT_FALSE(TopStringIsNull()) << "no block: \"\", not null";
}

TEST_F(DispatcherTest, RebuildsOnlyABlockNotInUse) {
  const struct {
    uint32_t status;
    bool rebuilt;
  } kCases[] = {
      {0, true},
      {kStatusLastBytes, true},
      {kStatusOpen, false},
      {kStatusMarked, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("status " + std::to_string(c.status));
    ASSERT_EQ(file_.Call(OP_NOOP_92), 0u);
    file_.fcb()->status = c.status;
    file_.fcb()->level_code = 77;  // nothing but the test writes this

    DeclFixture::Push("command");
    file_.Call(90);  // rebuild set, first string, no row

    ASSERT_NE(file_.fcb(), nullptr);
    EXPECT_EQ(Field(file_.fcb()->level_code), c.rebuilt ? 0 : 77);
    EXPECT_EQ(LastCreatedFlag(), c.rebuilt ? 1 : 0);
    file_.fcb()->status = 0;
  }
}

TEST_F(DispatcherTest, CreatedOnlyByTheFirstCall) {
  file_.Call(OP_NOOP_92);
  EXPECT_EQ(LastCreatedFlag(), 1);
  file_.Call(OP_NOOP_92);
  EXPECT_EQ(LastCreatedFlag(), 0);
}

TEST_F(DispatcherTest, HostCallFlagsClearErrorAndRememberOpcode) {
  file_.Call(OP_NOOP_93);
  Qor$seterror(kErrAccessDenied);

  file_.Call(OP_NOOP_92);
  EXPECT_EQ(DeclFixture::Error(), kErrAccessDenied) << "bit 0 clear: kept";
  EXPECT_EQ(Field(file_.fcb()->last_op), OP_NOOP_92) << "host sets bit 2";

  file_.fcb()->call_flags |= kCallClearError;
  file_.Call(OP_NOOP_93);
  EXPECT_EQ(DeclFixture::Error(), 0);
  EXPECT_EQ(Field(file_.fcb()->last_op), OP_NOOP_93);
}

TEST_F(DispatcherTest, DestroyFlagDropsTheBlockAfterTheResultIsPushed) {
  file_.Call(OP_NOOP_92);
  file_.fcb()->call_flags |= kCallDestroy;
  DeclFixture::Push("x");

  file_.Call(79);

  EXPECT_EQ(file_.fcb(), nullptr);
  EXPECT_TRUE(TopStringMarkedHeap()) << "Qor$StackHeap after the push";
  const auto log = BookkeepingLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().kind, BookkeepingEvent::kDeactivate);
}

}  // namespace

}  // namespace q9dos
