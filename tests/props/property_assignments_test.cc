// Property assignments through DOS: level, details, memo values, refused
// and unknown numbers, and the copies the row makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host_errors.h"
#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/bookkeeping_log.h"
#include "tests/props/property_test_fixture.h"
#include "tests/support/scoped_profile.h"

namespace q9dos {

namespace {

class PropertyAssignmentsTest : public PropertyTest {
 protected:
  // Each test runs with an empty profile in effect.
  ScopedProfile profile_{{}};
};

TEST_F(PropertyAssignmentsTest, LevelIsLimitedToOneToOneHundred) {
  Declare();
  const struct {
    const char* value;
    uint16_t level_code;
  } kCases[] = {{"1", 100},  {"100", 1}, {"250", 1},
                {"-5", 100}, {"37", 64}, {"99999999999", 1}};
  // Property 29446 sets level_code to 101 minus the level clamped to 1 through 100: 37 gives 64,
  // 250 clamps to 100 and gives 1, -5 clamps to 1 and gives 100, and an overflowing number clamps
  // high. The status bit is cleared first so that each case proves the set.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    fcb()->status &= ~kStatusLevelSet;
    EXPECT_EQ(Set("29446", c.value), 0);
    EXPECT_EQ(Field(fcb()->level_code), c.level_code);
    EXPECT_NE(Field(fcb()->status) & kStatusLevelSet, 0u);
  }
}

TEST_F(PropertyAssignmentsTest, LevelZeroClearsTheBitAndKeepsTheCode) {
  Declare();
  Set("29446", "40");
  Set("29446", "60");
  EXPECT_NE(Field(fcb()->status) & kStatusLevelSet, 0u) << "set twice";
  EXPECT_EQ(Field(fcb()->level_code), 41);
  // After 40 then 60 the code is 41, which is 101 minus the last level. Zero, a non-number or
  // empty text clears only kStatusLevelSet and leaves level_code as it was.
  for (const char* zero : {"0", "abc", ""}) {
    SCOPED_TRACE(zero);
    Set("29446", "60");
    EXPECT_EQ(Set("29446", zero), 0);
    EXPECT_EQ(Field(fcb()->status) & kStatusLevelSet, 0u);
    EXPECT_EQ(Field(fcb()->level_code), 41);
    EXPECT_NE(Field(fcb()->status) & kStatusMarked, 0u) << "other bits kept";
  }
  EXPECT_EQ(Get("29446"), "") << "queried, the level is always false";
}

TEST_F(PropertyAssignmentsTest, DetailsTakeTheLowByteOfTheNumber) {
  Declare();
  const struct {
    const char* value;
    uint8_t details;
  } kCases[] = {{"1", 1}, {"256", 0}, {"257", 1}, {"-1", 255}, {"x", 0}};
  // Only the low byte of the number is kept: 256 gives 0, 257 gives 1, -1 gives 255, and a
  // non-number counts as 0.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Set("29481", c.value), 0);
    EXPECT_EQ(Field(fcb()->details), c.details);
  }
}

TEST_F(PropertyAssignmentsTest, LogoutNumberIsRefusedWith80) {
  Declare();
  EXPECT_EQ(Set("29441", "5"), kErrNotServed);
  EXPECT_EQ(Field(fcb()->last_error), kErrNotServed);
}

TEST_F(PropertyAssignmentsTest, UnknownNumbersChangeNothing) {
  Declare();
  const Drv_FCB before = *fcb();
  for (const char* property : {"29462", "31942", "0", "abc", ""}) {
    SCOPED_TRACE(property);
    EXPECT_EQ(Set(property, "1"), 0);
  }
  // The frame's own fields aside, the block is as it was.
  Drv_FCB after = *fcb();
  // Each call records itself in last_op and call_flags, so those two are copied back before the
  // whole block is compared byte for byte.
  after.last_op = before.last_op;
  after.call_flags = before.call_flags;
  EXPECT_EQ(std::memcmp(&before, &after, sizeof(Drv_FCB)), 0);
}

TEST_F(PropertyAssignmentsTest, PositiveIndexAssignsToTheFile) {
  Declare();
  // A positive index still assigns to the file's own details.
  EXPECT_EQ(Set("29481", "3", /*index=*/7), 0);
  EXPECT_EQ(Field(fcb()->details), 3);
}

TEST_F(PropertyAssignmentsTest, MemoValuesGoIntoTheirBuffersCutAndCleared) {
  Declare();
  char a[4] = {'a', 'a', 'a', 'a'};
  char c[6] = {'c', 'c', 'c', 'c', 'c', 'c'};
  MemoEntry memos[3] = {{"A", "", a, sizeof(a), 0, {}},
                        {"B", "", nullptr, 0, 4, {}},
                        {"C", "", c, sizeof(c), 0, {}}};
  fcb()->memos = memos;
  fcb()->memo_count = 3;

  // Negative indexes pick memos: -1 is A, and the value is cut to A's 4-byte buffer.
  EXPECT_EQ(Set("31935", "toolong", -1), 0);
  EXPECT_EQ(std::string(a, sizeof(a)), "tool");
  // B's fifth member is 4, so B is skipped and -2 is C; xy is written and the rest of C's buffer
  // is zeroed.
  EXPECT_EQ(Set("31744", "xy", -2), 0);
  EXPECT_EQ(std::string(c, sizeof(c)), std::string("xy\0\0\0\0", 6));

  // Another property, or a memo number without a memo: nothing changes.
  EXPECT_EQ(Set("29462", "zz", -2), 0);
  EXPECT_EQ(Set("31935", "zz", -3), 0);
  EXPECT_EQ(std::string(a, sizeof(a)), "tool");
  EXPECT_EQ(std::string(c, sizeof(c)), std::string("xy\0\0\0\0", 6));
}

TEST_F(PropertyAssignmentsTest, KeyAssignmentsAreAcceptedAndChangeNothing) {
  Declare();
  Drv_KCB key = {};
  key.number = 3;
  KeyDecl decl = {};
  decl.kcb = &key;
  DeclFixture::Push("29462");
  DeclFixture::Push("NEWNAME");
  file_.Call(OP_SET_KEY_PROP, {reinterpret_cast<uintptr_t>(&decl), 0});
  EXPECT_EQ(DeclFixture::Error(), 0);
  EXPECT_EQ(StringStackDepth(), 0u);
  EXPECT_EQ(Field(key.name), nullptr);
}

TEST_F(PropertyAssignmentsTest, NoMemoryForTheValueAssignsNothingAndReports8) {
  Declare();
  const int64_t before = OutstandingBlocks();
  // The call reports kErrNotEnoughMemory, details stay 0, and no block is left allocated.
  FailAllocation(1, /*persist=*/false);  // the value's copy
  EXPECT_EQ(Set("29481", "5"), kErrNotEnoughMemory);
  EXPECT_EQ(Field(fcb()->details), 0);
  EXPECT_EQ(OutstandingBlocks(), before);
}

TEST_F(PropertyAssignmentsTest, PropertyTextThatCannotBeCopiedAssignsNothing) {
  Declare();
  const int64_t before = OutstandingBlocks();
  // With the second allocation failing the call still returns 0, yet nothing is assigned.
  FailAllocation(2, /*persist=*/false);  // the property text's copy
  EXPECT_EQ(Set("29481", "5"), 0);
  EXPECT_EQ(Field(fcb()->details), 0);
  EXPECT_EQ(OutstandingBlocks(), before) << "the value's copy was freed";
}

TEST_F(PropertyAssignmentsTest, OnAFileNotInUseTheBlockIsRebuiltFirst) {
  Declare();
  // Clearing kStatusMarked makes the file count as not in use, so the set first rebuilds the
  // block: details 9 is reset to 0, level 10 is then stored as 91, and the log opens with a
  // threaded open followed by a deactivate.
  fcb()->status &= ~kStatusMarked;
  fcb()->details = 9;
  ClearBookkeepingLog();
  EXPECT_EQ(Set("29446", "10"), 0);
  EXPECT_EQ(Field(fcb()->details), 0) << "a fresh block";
  EXPECT_EQ(Field(fcb()->level_code), 91);
  EXPECT_EQ(BookkeepingLog().front().kind, BookkeepingEvent::kThreadedOpen);
  EXPECT_EQ(BookkeepingLog()[1].kind, BookkeepingEvent::kDeactivate);
}

}  // namespace

}  // namespace q9dos
