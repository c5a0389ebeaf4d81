// Writing through DOS: appends, writes at positions, cuts, the read-only
// refusal, OEM conversion, the lock level of shared writes, and failures.
#include <gtest/gtest.h>

#include <string>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/recops/record_ops_fixture.h"

namespace q9dos {

namespace {

using WritingTest = RecordOpsTest;

// Ten bytes, one whole record at the fixture's default record length of 10. Most tests write it
// with SetRecord before a write opcode.
constexpr char kRecord[] = "0123456789";

TEST_F(WritingTest, AddAppendsAtTheEnd) {
  // OP_ADD and OP_APPEND are held to the same results. Each round opens a fresh 25-byte file.
  for (int32_t opcode : {OP_ADD, OP_APPEND}) {
    SCOPED_TRACE(opcode);
    RecordFile& f = Open(kLetters25);
    f.SetRecord(kRecord);
    EXPECT_EQ(f.Call(opcode).error, 0);
    EXPECT_EQ(Bytes(), std::string(kLetters25) + kRecord);
    // position is the byte offset where the written record starts, which is the old end at 25.
    // OP_POINTER answers one more, 26.
    EXPECT_EQ(Field(f.Fcb()->position), 25u);
    EXPECT_EQ(f.Call(OP_POINTER).value, 26u);
    EXPECT_EQ(Field(f.Fcb()->last_bytes), 10u);
    EXPECT_EQ(Field(f.Fcb()->file_size), 35u);
    EXPECT_EQ(Field(f.Fcb()->next_pos), 0u) << "writes never move next_pos";
    EXPECT_EQ(f.Record(), kRecord);
  }
}

// Worked cases, each on a fresh 25-byte file with the record set to kRecord. OP_PUT_POS {3} writes
// the 10 bytes at offset 2, over bytes 2 to 11, and the size stays 25. OP_PUT_POS {21} writes at
// offset 20 and ends at 30, so the size grows from 25 to 30. Length 0 cuts the file where the
// write would start. A length above the record length, such as 20 or 50, writes only the 10 record
// bytes.
TEST_F(WritingTest, LengthsOfAppendsAndPositionedWrites) {
  const struct {
    int32_t opcode;
    std::vector<uintptr_t> args;
    const char* file;  // afterwards; base is kLetters25
    uint32_t file_size;
    uint32_t position;
    const char* why;
  } kCases[] = {
      {OP_ADD_LEN, {4}, "ABCDEFGHIJKLMNOPQRSTUVWXY0123", 29, 25, "first 4"},
      {OP_APPEND_LEN, {4}, "ABCDEFGHIJKLMNOPQRSTUVWXY0123", 29, 25, "first 4"},
      {OP_ADD_LEN, {0}, "ABCDEFGHIJKLMNOPQRSTUVWXY", 25, 25, "cut at own end"},
      {OP_ADD_LEN,
       {20},
       "ABCDEFGHIJKLMNOPQRSTUVWXY0123456789",
       35,
       25,
       "cut to the record"},
      {OP_PUT_POS,
       {0},
       "ABCDEFGHIJKLMNOPQRSTUVWXY0123456789",
       35,
       25,
       "position 0 appends"},
      {OP_PUT_POS, {3}, "AB0123456789MNOPQRSTUVWXY", 25, 2, "inside"},
      {OP_PUT_POS_LEN, {11, 0}, "ABCDEFGHIJ", 10, 10, "cut"},
      {OP_PUT_POS_LEN, {2, 3}, "A012EFGHIJKLMNOPQRSTUVWXY", 25, 1, "3 bytes"},
      {OP_PUT_POS_LEN, {1, 50}, "0123456789KLMNOPQRSTUVWXY", 25, 0, "cut to the record"},
      {OP_PUT_POS,
       {21},
       "ABCDEFGHIJKLMNOPQRST0123456789",
       30,
       20,
       "over the short last record: the size grows"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    RecordFile& f = Open(kLetters25);
    f.SetRecord(kRecord);
    EXPECT_EQ(f.Call(c.opcode, c.args).error, 0);
    EXPECT_EQ(Bytes(), c.file);
    EXPECT_EQ(Field(f.Fcb()->file_size), c.file_size);
    EXPECT_EQ(Field(f.Fcb()->position), c.position);
  }
}

TEST_F(WritingTest, CutEndsReadsThere) {
  RecordFile& f = Open(kLetters25);
  f.Call(OP_GET, {1});
  // A length of 0 at pointer 11 cuts the file to its first 10 bytes. A cut writes no record, so
  // the pointer reads 0 afterwards.
  EXPECT_EQ(f.Call(OP_PUT_POS_LEN, {11, 0}).error, 0);
  EXPECT_EQ(f.Call(OP_POINTER).value, 0u) << "no record at the cut";
  EXPECT_EQ(f.Call(OP_GET, {11}).error, kErrEndOfFile);
  EXPECT_EQ(f.Call(OP_RECORDS).value, 1u);
}

// With no read yet, OP_PUT writes at offset 0. After OP_GET {11} it writes at offset 10, and a
// second OP_PUT lands at that same offset again.
TEST_F(WritingTest, PutWritesBackTheCurrentRecord) {
  RecordFile& f = Open(kLetters25);
  f.SetRecord(kRecord);
  EXPECT_EQ(f.Call(OP_PUT).error, 0) << "before any read: at position 1";
  EXPECT_EQ(Bytes(), "0123456789KLMNOPQRSTUVWXY");

  f.Call(OP_GET, {11});
  f.SetRecord("klmnopqrst");
  EXPECT_EQ(f.Call(OP_PUT).error, 0);
  EXPECT_EQ(Bytes(), "0123456789klmnopqrstUVWXY");
  EXPECT_EQ(f.Call(OP_PUT).error, 0) << "again at the same place";
  EXPECT_EQ(Bytes(), "0123456789klmnopqrstUVWXY");
}

// A write beyond the cached end raises it: the next append lands behind the
// bytes just written and reads see them.
TEST_F(WritingTest, WritesPastTheEndGrowTheSize) {
  // Exclusive mode answers from the size cached at opening. GET {21} reads the 5-byte short record
  // at offset 20. OP_PUT then writes 10 bytes there, giving 30, and OP_ADD must append at 30, not
  // at the stale 25.
  RecordFile& f = Open(kLetters25, 10, kModeExclusive);  // cached size
  f.Call(OP_GET, {21});
  f.SetRecord(kRecord);
  EXPECT_EQ(f.Call(OP_PUT).error, 0);
  f.SetRecord("abcdefghij");
  EXPECT_EQ(f.Call(OP_ADD).error, 0);
  EXPECT_EQ(Bytes(), "ABCDEFGHIJKLMNOPQRST0123456789abcdefghij");

  // Pointer 101 is offset 100, so the size becomes 110 and the host file is 110 bytes long too.
  // The GET reads "abcdefghij" back over a record filled with dots, which proves the read came
  // from the file.
  EXPECT_EQ(f.Call(OP_PUT_POS, {101}).error, 0);
  EXPECT_EQ(Field(f.Fcb()->position), 100u);
  EXPECT_EQ(Field(f.Fcb()->file_size), 110u);
  f.SetRecord("..........");
  EXPECT_EQ(f.Call(OP_GET, {101}).error, 0);
  EXPECT_EQ(f.Record(), "abcdefghij");
  EXPECT_EQ(Bytes().size(), 110u);
}

TEST_F(WritingTest, ReadOnlyFileRefusesEveryWrite) {
  // The GET {11} leaves position 10. Every refused write below must leave it there.
  RecordFile& f = Open(kLetters25, 10, kModeReadOnly);
  f.Call(OP_GET, {11});
  files_.ClearLog();
  for (int32_t opcode : {OP_ADD, OP_APPEND, OP_ADD_LEN, OP_APPEND_LEN, OP_PUT, OP_PUT_POS,
                         OP_PUT_POS_LEN}) {
    SCOPED_TRACE(opcode);
    // The same two arguments are passed to every opcode. Each call must fail with access denied
    // before the driver calls the host, which the empty call log checks.
    EXPECT_EQ(f.Call(opcode, {1, 0}).error, kErrAccessDenied);
  }
  EXPECT_TRUE(files_.Calls().empty()) << "refused before any host call";
  EXPECT_EQ(Field(f.Fcb()->position), 10u);
  EXPECT_EQ(f.Call(OP_POINTER).value, 11u);
  EXPECT_EQ(Bytes(), kLetters25);
}

// The record is four bytes in an empty file. The bytes on the host differ from the record's, while
// the record itself keeps its original bytes after each write.
TEST_F(WritingTest, OemFileWritesConvertedBytesAndKeepsTheHostRecord) {
  RecordFile& f = Open("", 4, kModeShared, kDeclOem);
  f.SetRecord("\xFC\xE9  ");
  EXPECT_EQ(f.Call(OP_ADD).error, 0);
  EXPECT_EQ(Bytes(), "\x81\x82  ");
  EXPECT_EQ(f.Record(), "\xFC\xE9  ");
  EXPECT_EQ(f.Call(OP_ADD_LEN, {1}).error, 0);
  EXPECT_EQ(Bytes(), "\x81\x82  \x81");
  // The control block's record pointer is still the declaration's record, so the conversion never
  // swaps the record for the conversion buffer.
  EXPECT_EQ(Field(f.Fcb()->record), Field(f.Fcb()->decl->record));

  // Without its conversion buffer (no memory at opening) nothing is written.
  Qor$Free(f.Fcb()->oem_buffer);
  // With no conversion buffer, a write that has bytes to convert fails with not-enough-memory and
  // leaves the file as it was. A cut of length 0 still succeeds.
  f.Fcb()->oem_buffer = nullptr;
  EXPECT_EQ(f.Call(OP_ADD).error, kErrNotEnoughMemory);
  EXPECT_EQ(Bytes(), "\x81\x82  \x81");
  EXPECT_EQ(f.Call(OP_ADD_LEN, {0}).error, 0) << "a cut needs no conversion";
}

// A shared write takes one host lock and releases it before returning, so lock_depth is back at 0.
TEST_F(WritingTest, SharedWritesHoldTheLockOnlyWhileTheyRun) {
  RecordFile& f = Open(kLetters25);
  files_.ClearLog();
  EXPECT_EQ(f.Call(OP_ADD).error, 0);
  EXPECT_EQ(files_.Count(FileService::kLock), 1);
  EXPECT_EQ(files_.Count(FileService::kUnlock), 1);
  EXPECT_EQ(files_.HeldLocks(), 0);
  EXPECT_EQ(Field(f.Fcb()->lock_depth), 0);

  // Inside the program's own lock the write nests: one host lock in all.
  files_.ClearLog();
  EXPECT_EQ(f.Call(OP_LOCK).error, 0);
  EXPECT_EQ(f.Call(OP_ADD).error, 0);
  // After the add, lock_depth is still 1, the program's own level. The add nested inside it
  // instead of taking a second host lock.
  EXPECT_EQ(Field(f.Fcb()->lock_depth), 1);
  EXPECT_EQ(files_.HeldLocks(), 1);
  EXPECT_EQ(f.Call(OP_UNLOCK).error, 0);
  EXPECT_EQ(files_.Count(FileService::kLock), 1);
  EXPECT_EQ(files_.Count(FileService::kUnlock), 1);
  EXPECT_EQ(files_.HeldLocks(), 0);
}

TEST_F(WritingTest, UnsharedWritesTakeNoLock) {
  // Neither mode has 0x40 in bits 4 to 7, so the file is opened without kIoShared and writes take
  // no host lock.
  for (uint32_t mode : {kModeExclusive, kModeBuffered}) {
    RecordFile& f = Open(kLetters25, 10, mode);
    files_.ClearLog();
    EXPECT_EQ(f.Call(OP_ADD).error, 0);
    EXPECT_EQ(f.Call(OP_PUT_POS, {1}).error, 0);
    EXPECT_EQ(files_.Count(FileService::kLock), 0) << mode;
  }
}

TEST_F(WritingTest, SharedWriteFailsAtOnceWhileAnotherHandleHoldsTheLock) {
  RecordFile& f = Open(kLetters25);
  uint32_t other = 0;
  // A second handle on the same file holds a lock on byte 0, length 1.
  ASSERT_EQ(__OsOpenFile(name_.c_str(), &other, kModeShared), 0);
  ASSERT_EQ(__OsLockFile(other, 0, 1), 0);
  f.Call(OP_GET, {11});
  // Each write must fail with access denied at once. The file, the position from GET {11} and the
  // lock level must all stay unchanged.
  for (int32_t opcode : {OP_ADD, OP_PUT, OP_PUT_POS_LEN}) {
    EXPECT_EQ(f.Call(opcode, {1, 0}).error, kErrAccessDenied) << opcode;
  }
  EXPECT_EQ(Bytes(), kLetters25);
  EXPECT_EQ(Field(f.Fcb()->position), 10u);
  EXPECT_EQ(Field(f.Fcb()->lock_depth), 0);
  // Release the other handle's lock and handle so that nothing outlives the test.
  __OsUnlockFile(other, 0, 1);
  __OsCloseFile(other);
}

// The write service reports 3 bytes written, either with no error or with disk-full. Each case
// must end in access denied with nothing recorded as written. The file bytes are compared only for
// appends, where the torn tail must be cut off again.
TEST_F(WritingTest, ShortWriteChangesNothingAndTornAppendsAreCutOff) {
  const struct {
    int32_t opcode;
    std::vector<uintptr_t> args;
    int error;  // of the write service; 0: a short count without error
  } kCases[] = {{OP_ADD, {}, 0},
                {OP_ADD, {}, kErrDiskFull},  // some bytes land, then fails
                {OP_PUT_POS, {1}, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.opcode) + " " + std::to_string(c.error));
    RecordFile& f = Open(kLetters25);
    f.Call(OP_GET, {11});
    f.SetRecord(kRecord);
    // The fields are service, countdown, persist and error. This plan hits only the first write
    // call.
    FaultPlan plan{FileService::kWrite, 1, false, c.error};
    plan.short_count = 3;
    files_.Fail(plan);
    EXPECT_EQ(f.Call(c.opcode, c.args).error, kErrAccessDenied);
    EXPECT_EQ(Field(f.Fcb()->last_bytes), 0u);
    EXPECT_EQ(Field(f.Fcb()->file_size), 25u);
    EXPECT_EQ(f.Call(OP_POINTER).value, 0u) << "no record written";
    if (c.opcode == OP_ADD) {
      EXPECT_EQ(Bytes(), kLetters25);
    }
    files_.ClearFaults();
  }
}

// Whatever single host call of an append fails, the file holds either the
// old bytes or the old bytes and the whole record, the cached size agrees,
// and the lock level is given back.
TEST_F(WritingTest, AppendUnderEveryFaultLeavesAWholeFile) {
  const std::string appended = std::string(kLetters25) + kRecord;
  // Round n faults the n-th host call that the plan matches, on a fresh file each time. The loop
  // stops at the first round where no fault fires, because the append made fewer matching calls
  // than n.
  for (int n = 1;; ++n) {
    SCOPED_TRACE("fault at call " + std::to_string(n));
    RecordFile& f = Open(kLetters25);
    f.SetRecord(kRecord);
    FaultPlan plan;
    plan.countdown = n;
    plan.error = kErrWriteFault;
    plan.short_count = 4;  // a failing write first writes 4 bytes
    // The length and position queries and the release report nothing that
    // the driver could act on.
    plan.match = [](const MemoryCall& call) {
      return call.service != FileService::kGetLen &&
             call.service != FileService::kGetPos && call.service != FileService::kUnlock;
    };
    FaultPlan& fired = files_.Fail(plan);
    const int rc = f.Call(OP_ADD).error;
    // Whether the fault fired is read, and the plan cleared, before the checks. That way Bytes()
    // and the next round's open run with no fault pending.
    const bool faulted = fired.fired > 0;
    files_.ClearFaults();
    // A failing append is only acceptable when the injected fault caused it.
    EXPECT_TRUE(rc == 0 || faulted);
    EXPECT_EQ(Bytes(), rc == 0 ? appended : std::string(kLetters25));
    EXPECT_EQ(Field(f.Fcb()->file_size), Bytes().size());
    EXPECT_EQ(Field(f.Fcb()->lock_depth), 0);
    // A round without a fault is the plain successful append, and it ends the loop.
    if (!faulted) break;
  }
}

// Buffered mode keeps the appends in the buffer window. GET {36} reads offset 35 = 25 + 10, the
// second appended record, before anything reaches the host. Close flushes all 50 appended bytes.
TEST_F(WritingTest, BufferedAppendsReachTheFileAtClose) {
  RecordFile& f = Open(kLetters25, 10, kModeBuffered);
  std::string expected = kLetters25;
  for (char c = 'a'; c < 'a' + 5; ++c) {
    f.SetRecord(std::string(10, c));
    EXPECT_EQ(f.Call(OP_ADD).error, 0);
    expected += std::string(10, c);
  }
  f.Call(OP_GET, {36});
  EXPECT_EQ(f.Record(), "bbbbbbbbbb") << "read from the window";
  f.Close();
  EXPECT_EQ(Bytes(), expected);
}

TEST_F(WritingTest, WritesAllocateNothing) {
  // This is checked for plain and OEM declarations alike, because Open allocates the conversion
  // buffer once at opening. Twenty OP_ADD and OP_PUT pairs must not change the allocation count.
  for (uint8_t attributes : {uint8_t{0}, kDeclOem}) {
    RecordFile& f = Open(kLetters25, 10, kModeShared, attributes);
    f.Call(OP_GET, {1});
    const uint64_t before = AllocationCount();
    for (int i = 0; i < 20; ++i) {
      f.Call(OP_ADD);
      f.Call(OP_PUT);
    }
    EXPECT_EQ(AllocationCount(), before);
  }
}

}  // namespace

}  // namespace q9dos
