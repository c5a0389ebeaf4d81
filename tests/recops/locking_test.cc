// Locking through DOS on in-memory files: lock levels, host calls, and the
// answers of a lock that another handle holds.
#include <gtest/gtest.h>

#include <string>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "tests/recops/record_ops_fixture.h"

namespace q9dos {

namespace {

// Adds a second handle, other_, on the same in-memory file; 0 means it was never opened, and
// TearDown closes it before the base teardown so its lock does not outlive the test.
class LockingTest : public RecordOpsTest {
 protected:
  // Another handle on the file takes the lock, as another process would.
  void HoldLockElsewhere() {
    ASSERT_EQ(__OsOpenFile(name_.c_str(), &other_, kModeShared), 0);
    // Locks offset 0, length 1: the same range OP_LOCK asks the host for, so this handle blocks
    // DOS's lock.
    ASSERT_EQ(__OsLockFile(other_, 0, 1), 0);
  }
  void TearDown() override {
    if (other_ != 0) __OsCloseFile(other_);
    RecordOpsTest::TearDown();
  }
  uint8_t Depth() { return Field(file_->Fcb()->lock_depth); }

  uint32_t other_ = 0;
};

// One OP_LOCK makes a single host lock call of offset 0 and length 1; OP_UNLOCK at level 1
// releases it.
TEST_F(LockingTest, LockAndUnlockTakeAndReleaseTheHostLock) {
  RecordFile& f = Open(kLetters25);
  files_.ClearLog();
  EXPECT_EQ(f.Call(OP_LOCK).error, 0);
  EXPECT_EQ(Depth(), 1);
  EXPECT_EQ(files_.HeldLocks(), 1);
  const MemoryCall& lock = files_.Calls().back();
  EXPECT_EQ(lock.service, FileService::kLock);
  EXPECT_EQ(lock.a, 0u) << "offset";
  EXPECT_EQ(lock.b, 1u) << "length";

  EXPECT_EQ(f.Call(OP_UNLOCK).error, 0);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(files_.HeldLocks(), 0);

  // With the level already 0, OP_UNLOCK still succeeds but makes no host call.
  files_.ClearLog();
  EXPECT_EQ(f.Call(OP_UNLOCK).error, 0);
  EXPECT_TRUE(files_.Calls().empty()) << "nothing to release";
}

// The file's own lock is never asked for again: nested levels count, and
// only the last release reaches the host.
TEST_F(LockingTest, NestedLocksNeverWaitForTheirOwnLock) {
  RecordFile& f = Open(kLetters25);
  files_.ClearLog();
  EXPECT_EQ(f.Call(OP_LOCK).error, 0);
  EXPECT_EQ(f.Call(OP_LOCK).error, 0);
  // OP_LOCK_WAIT with limit 0 nests like OP_LOCK instead of trying the host again, so the count is
  // 3 with one host lock.
  EXPECT_EQ(f.Call(OP_LOCK_WAIT, {0}).error, 0);
  EXPECT_EQ(Depth(), 3);
  EXPECT_EQ(files_.Count(FileService::kLock), 1);
  f.Call(OP_UNLOCK);
  f.Call(OP_UNLOCK);
  // Two of the three releases only lower the level to 1; the host lock stays.
  EXPECT_EQ(files_.HeldLocks(), 1);
  EXPECT_EQ(files_.Count(FileService::kUnlock), 0);
  f.Call(OP_UNLOCK);
  EXPECT_EQ(files_.HeldLocks(), 0);
  EXPECT_EQ(files_.Count(FileService::kUnlock), 1);
}

TEST_F(LockingTest, TheLevelAfter255FailsInsteadOfWrapping) {
  RecordFile& f = Open(kLetters25);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(f.Call(OP_LOCK).error, 0) << i;
  // The 256th level is refused with kErrInvalidParameter instead of wrapping to 0, and the level
  // stays 255.
  EXPECT_EQ(f.Call(OP_LOCK).error, kErrInvalidParameter);
  EXPECT_EQ(f.Call(OP_LOCK_WAIT, {0}).error, kErrInvalidParameter);
  f.SetRecord("0123456789");
  // A shared-mode OP_ADD takes a level of its own, so it is refused too, with kErrAccessDenied.
  EXPECT_EQ(f.Call(OP_ADD).error, kErrAccessDenied) << "no level for the write";
  EXPECT_EQ(Depth(), 255);
  EXPECT_EQ(files_.HeldLocks(), 1);
  for (int i = 0; i < 255; ++i) f.Call(OP_UNLOCK);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(files_.HeldLocks(), 0);
}

TEST_F(LockingTest, HostErrorsEndTheWaitAtOnce) {
  RecordFile& f = Open(kLetters25);
  files_.Fail({FileService::kLock, 1, false, kErrInvalidHandle});
  // A failing host lock leaves the level at 0.
  EXPECT_EQ(f.Call(OP_LOCK).error, kErrInvalidHandle);
  EXPECT_EQ(Depth(), 0);

  EXPECT_EQ(f.Call(OP_LOCK).error, 0);
  files_.Fail({FileService::kUnlock, 1, false, kErrInvalidHandle});
  // A failed host unlock keeps level 1, so the file stays consistent with the host, which still
  // holds the lock.
  EXPECT_EQ(f.Call(OP_UNLOCK).error, kErrInvalidHandle);
  EXPECT_EQ(Depth(), 1) << "the host still holds the lock";
  EXPECT_EQ(files_.HeldLocks(), 1);
  f.SetRecord("0123456789");
  EXPECT_EQ(f.Call(OP_ADD).error, 0) << "a shared write nests in the held lock";
  EXPECT_EQ(f.Call(OP_UNLOCK).error, 0) << "a later unlock tries again";
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(files_.HeldLocks(), 0);
}

TEST_F(LockingTest, LockWaitGivesUpAfterItsLimit) {
  RecordFile& f = Open(kLetters25);
  HoldLockElsewhere();
  // Limits 0 and -1 each make a single attempt, then report kErrSharingViolation.
  for (int32_t limit : {0, -1}) {
    SCOPED_TRACE(limit);
    files_.ClearLog();
    const CallResult r = f.Call(OP_LOCK_WAIT, {static_cast<uint32_t>(limit)});
    EXPECT_EQ(r.error, kErrSharingViolation);
    EXPECT_EQ(files_.Count(FileService::kLock), 1) << "one attempt";
    EXPECT_EQ(Depth(), 0);
  }
  files_.ClearLog();
  // Limit 1 retries within a second before it gives up.
  EXPECT_EQ(f.Call(OP_LOCK_WAIT, {1}).error, kErrSharingViolation);
  EXPECT_GT(files_.Count(FileService::kLock), 1) << "tried again in 1 s";

  // Once the other handle lets go, the single attempt of a zero-limit wait succeeds.
  ASSERT_EQ(__OsUnlockFile(other_, 0, 1), 0);
  EXPECT_EQ(f.Call(OP_LOCK_WAIT, {0}).error, 0);
  EXPECT_EQ(Depth(), 1);
}

TEST_F(LockingTest, ReadsTakeNoLockAndIgnoreOthersLocks) {
  RecordFile& f = Open(kLetters25);
  // With another handle holding the lock, OP_GET, OP_NEXT and OP_RECORDS still succeed and make no
  // lock call.
  HoldLockElsewhere();
  files_.ClearLog();
  EXPECT_EQ(f.Call(OP_GET, {1}).error, 0);
  f.Call(OP_SET);
  EXPECT_EQ(f.Call(OP_NEXT).error, 0);
  EXPECT_EQ(f.Call(OP_RECORDS).value, 2u);
  EXPECT_EQ(files_.Count(FileService::kLock), 0);
}

// A host whose state check lets a call through for a file that is not open
// (here: the open bit set by hand) meets an error, never a missing file.
TEST_F(LockingTest, RecordOperationsNeedAnOpenFile) {
  RecordFile& f = Open(kLetters25);
  f.Close();
  // The open bit and level 1 are set by hand on the closed file, so every opcode below must answer
  // kErrFileNotOpen.
  f.Fcb()->status |= kStatusOpen;
  f.Fcb()->lock_depth = 1;
  for (int32_t opcode :
       {OP_ADD,       OP_APPEND,  OP_EOF,     OP_GET,         OP_LOCK,
        OP_LOCK_WAIT, OP_NEXT,    OP_POINTER, OP_PUT,         OP_PREVIOUS,
        OP_RECORDS,   OP_SET,     OP_SET_POS, OP_UNLOCK,      OP_ADD_LEN,
        OP_BYTES,     OP_GET_LEN, OP_PUT_POS, OP_PUT_POS_LEN, OP_APPEND_LEN,
        OP_POSITION,  OP_RESET,   OP_REGET,   OP_CLEAR_RECORD}) {
    EXPECT_EQ(f.Call(opcode, {1, 1}).error, kErrFileNotOpen) << opcode;
  }
  // Clears the open bit again, as Close left it.
  f.Fcb()->status &= ~kStatusOpen;
}

}  // namespace

}  // namespace q9dos
