/*
 * Drives the open-state bookkeeping on a Drv_FCB. It checks when an update sets or clears
 * kStatusOpen, which opcodes the state check refuses on a closed or an open file, how null
 * arguments are handled, and the bounded log of bookkeeping calls.
 */
#include "runtime/services/bookkeeping.h"

#include <gtest/gtest.h>

#include "host/host_errors.h"
#include "runtime/testing/bookkeeping_log.h"

namespace q9dos {

namespace {

constexpr int32_t kOpen = 25, kShare = 48, kClose = 7, kNext = 24, kName = 23,
                  kUnserved = 3;

class BookkeepingTest : public ::testing::Test {
 protected:
  // The log starts empty in each test so that exact sizes hold. fcb_ is value-initialized, so each
  // test starts with a closed file.
  void SetUp() override { ClearBookkeepingLog(); }
  Drv_FCB fcb_{};
};

TEST_F(BookkeepingTest, OpenAndCloseFollowTheOutcome) {
  EXPECT_EQ(drv_check_state(&fcb_, nullptr, kOpen, nullptr, 0), 0);
  // Only a successful open sets the open bit. An error leaves the state as it was.
  drv_update_state(&fcb_, nullptr, kOpen, kErrFileNotFound, 1);
  EXPECT_EQ(fcb_.status & kStatusOpen, 0u) << "a failed open leaves it closed";
  drv_update_state(&fcb_, nullptr, kOpen, 0, 1);
  EXPECT_NE(fcb_.status & kStatusOpen, 0u);
  drv_update_state(&fcb_, nullptr, kClose, kErrWriteFault, 0);
  EXPECT_NE(fcb_.status & kStatusOpen, 0u) << "a failed close leaves it open";
  drv_update_state(&fcb_, nullptr, kClose, 0, 0);
  EXPECT_EQ(fcb_.status & kStatusOpen, 0u);
  // A successful kShare marks the file open, just as kOpen does.
  drv_update_state(&fcb_, nullptr, kShare, 0, 0);
  EXPECT_NE(fcb_.status & kStatusOpen, 0u);
}

TEST_F(BookkeepingTest, StateCheckOnAClosedFile) {
  const struct {
    int32_t opcode;
    int32_t answer;
  } kCases[] = {
      {kNext, kErrFileNotOpen},
      {1, kErrFileNotOpen},
      {82, kErrFileNotOpen},
      {66, kErrFileNotOpen},
      {kClose, 0},
      {kOpen, 0},
      {kShare, 0},
      {kName, 0},
      {60, 0},
      {71, 0},
      {kUnserved, 0},
      {74, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(drv_check_state(&fcb_, nullptr, c.opcode, nullptr, 0), c.answer)
        << c.opcode;
  }
}

TEST_F(BookkeepingTest, StateCheckOnAnOpenFile) {
  fcb_.status = kStatusOpen;
  EXPECT_EQ(drv_check_state(&fcb_, nullptr, kNext, nullptr, 0), 0);
  EXPECT_EQ(drv_check_state(&fcb_, nullptr, kClose, nullptr, 0), 0);
  // Opening or sharing a file that is already open is refused.
  EXPECT_EQ(drv_check_state(&fcb_, nullptr, kOpen, nullptr, 0), kErrFileAlreadyOpen);
  EXPECT_EQ(drv_check_state(&fcb_, nullptr, kShare, nullptr, 0), kErrFileAlreadyOpen);
}

TEST_F(BookkeepingTest, EveryCheckedCallIsRemembered) {
  EXPECT_EQ(drv_check_state(&fcb_, nullptr, kNext, nullptr, 0), kErrFileNotOpen);
  // The state check sets kCallRemember whether it allows the call or refuses it.
  EXPECT_EQ(uint32_t{fcb_.call_flags}, kCallRemember) << "also when refused";
}

TEST_F(BookkeepingTest, NullFilesAreTolerated) {
  // With a null FCB the check passes and the other calls return without failing. The logout number
  // falls back to kLogoutNumber.
  EXPECT_EQ(drv_check_state(nullptr, nullptr, kNext, nullptr, 0), 0);
  drv_update_state(nullptr, nullptr, kOpen, 0, 1);
  Qor$ThreadedFileOpen(nullptr);
  Qor$ThreadedFileClose(nullptr);
  EXPECT_EQ(Qor$activate_drv(nullptr, 0, 0, 0, 1, 1, 0), 0);
  EXPECT_EQ(Qor$deactivate_drv(nullptr), 0);
  EXPECT_EQ(Qor$getLogoutNumber(nullptr), kLogoutNumber);
}

TEST_F(BookkeepingTest, LogRecordsCallsInOrderAndStaysBounded) {
  FileDecl decl{};
  Qor$ThreadedFileOpen(&decl);
  Qor$activate_drv(&decl, 0x42, 0, 0, 1, 1, 0);
  drv_update_state(&fcb_, nullptr, kOpen, 0, 1);
  Qor$deactivate_drv(&decl);
  const auto log = BookkeepingLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].kind, BookkeepingEvent::kThreadedOpen);
  EXPECT_EQ(log[1].kind, BookkeepingEvent::kActivate);
  EXPECT_EQ(log[1].opcode, 0x42);
  EXPECT_EQ(log[2].kind, BookkeepingEvent::kUpdateState);
  EXPECT_EQ(log[2].subject, &fcb_);
  EXPECT_EQ(log[2].created, 1);
  EXPECT_EQ(log[3].kind, BookkeepingEvent::kDeactivate);
  EXPECT_EQ(log[3].subject, &decl);

  // Ten more calls than the limit must leave the log at exactly kBookkeepingLogLimit entries.
  for (size_t i = 0; i < kBookkeepingLogLimit + 10; ++i) {
    Qor$ThreadedFileOpen(&decl);
  }
  EXPECT_EQ(BookkeepingLog().size(), kBookkeepingLogLimit);
  ClearBookkeepingLog();
  EXPECT_TRUE(BookkeepingLog().empty());
}

}  // namespace

}  // namespace q9dos
