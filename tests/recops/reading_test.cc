// Reading records through DOS: positioned reads, sequential reads forward
// and backward, the end-of-file test and the failures of reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/records/code_pages.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/recops/record_ops_fixture.h"

namespace q9dos {

namespace {

using ReadingTest = RecordOpsTest;

TEST_F(ReadingTest, GetDeliversTheRunAtAPosition) {
  RecordFile& f = Open(kLetters25);
  const struct {
    uintptr_t pos;
    int error;
    const char* record;  // what the buffer holds afterwards
    uint32_t bytes;      // last_bytes
  } kCases[] = {
      {1, 0, "ABCDEFGHIJ", 10},
      {16, 0, "PQRSTUVWXY", 10},
      {21, 0, "UVWXY     ", 5},              // short last record: tail cleared
      {25, 0, "Y         ", 1},              // the last byte alone
      {26, kErrEndOfFile, "Y         ", 1},  // nothing changes
      {0, 0, "Y         ", 1},               // no record: nothing read
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("OP_GET at " + std::to_string(c.pos));
    EXPECT_EQ(f.Call(OP_GET, {c.pos}).error, c.error);
    EXPECT_EQ(f.Record(), c.record);
    EXPECT_EQ(Field(f.Fcb()->last_bytes), c.bytes);
  }
  EXPECT_EQ(f.Call(OP_POINTER).value, 0u) << "no valid record after GET 0";
  EXPECT_EQ(f.Call(OP_GET, {21}).error, 0);
  EXPECT_EQ(f.Call(OP_POINTER).value, 21u);
}

TEST_F(ReadingTest, GetLenCutsToTheRecordAndClearsTheRest) {
  RecordFile& f = Open(kLetters25);
  EXPECT_EQ(f.Call(OP_GET_LEN, {3, 4}).error, 0);
  EXPECT_EQ(f.Record(), "CDEF      ");
  for (uintptr_t len : {0u, 11u, 0xFFFFFFFFu}) {
    EXPECT_EQ(f.Call(OP_GET_LEN, {1, len}).error, 0);
    EXPECT_EQ(f.Record(), "ABCDEFGHIJ") << len;
  }
}

TEST_F(ReadingTest, NextReadsForwardAndStopsAfterTheShortLastRecord) {
  RecordFile& f = Open(kLetters25);
  // Right after opening there is no next position yet: nothing is read,
  // and the following OP_NEXT reads the first record.
  EXPECT_EQ(f.Call(OP_NEXT).error, 0);
  EXPECT_EQ(Field(f.Fcb()->next_pos), 1u);
  EXPECT_EQ(f.Call(OP_POINTER).value, 0u);
  EXPECT_EQ(f.Call(OP_NEXT).error, 0);
  EXPECT_EQ(f.Record(), "ABCDEFGHIJ");

  EXPECT_EQ(f.Call(OP_SET).error, 0);
  for (const char* want : {"ABCDEFGHIJ", "KLMNOPQRST", "UVWXY     "}) {
    EXPECT_EQ(f.Call(OP_NEXT).error, 0);
    EXPECT_EQ(f.Record(), want);
  }
  EXPECT_EQ(f.Call(OP_NEXT).error, kErrEndOfFile);
  EXPECT_EQ(Field(f.Fcb()->next_pos), 26u);
  EXPECT_EQ(f.Call(OP_POINTER).value, 0u);
}

TEST_F(ReadingTest, NextAfterSetPosBeyondTheEndFollowsTheLastRecordRead) {
  RecordFile& f = Open(kLetters25);
  EXPECT_EQ(f.Call(OP_GET, {11}).error, 0);
  EXPECT_EQ(f.Call(OP_SET_POS, {1000}).error, 0);
  EXPECT_EQ(f.Call(OP_NEXT).error, kErrEndOfFile);
  EXPECT_EQ(Field(f.Fcb()->next_pos), 21u);
}

TEST_F(ReadingTest, GetDoesNotMoveTheSequentialPosition) {
  RecordFile& f = Open(kLetters25);
  f.Call(OP_SET);
  f.Call(OP_NEXT);
  EXPECT_EQ(f.Call(OP_GET, {21}).error, 0);
  EXPECT_EQ(f.Call(OP_NEXT).error, 0);
  EXPECT_EQ(f.Record(), "KLMNOPQRST");
}

// Steps back until the error, collecting what each OP_PREVIOUS delivered.
std::string StepBack(RecordFile& f, int limit = 100) {
  std::string seen;
  for (int i = 0; i < limit; ++i) {
    const CallResult r = f.Call(OP_PREVIOUS);
    if (r.error != 0) {
      EXPECT_EQ(r.error, kErrEndOfFile);
      EXPECT_EQ(f.Call(OP_POINTER).value, 0u);
      return seen;
    }
    // Read without a call: any call in between would change last_op.
    seen += "[" + std::to_string(Field(f.Fcb()->position) + 1) + "]";
  }
  ADD_FAILURE() << "OP_PREVIOUS never reported the start of the file";
  return seen;
}

TEST_F(ReadingTest, PreviousAfterSetStepsBackFromTheEnd) {
  const struct {
    std::string bytes;
    uint32_t record_len;
    const char* starts;
  } kCases[] = {
      {kLetters25, 10, "[16][6]"},            // next start would be -4
      {std::string(20, 'x'), 10, "[11][1]"},  // next start would be -9
      {"abc", 1, "[3][2][1]"},                // last step back would start at 0
      {std::string(9, 'x'), 10, ""},          // one byte short of a record: 0
      {"", 10, ""},
      {"", 1, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes, records of " +
                 std::to_string(c.record_len));
    RecordFile& f = Open(c.bytes, c.record_len);
    f.Call(OP_SET);
    EXPECT_EQ(StepBack(f), c.starts);
  }
}

TEST_F(ReadingTest, RecordLengthOneReadsTheFileBackwards) {
  RecordFile& f = Open("abcde", 1);
  f.Call(OP_SET);
  std::string backwards;
  while (f.Call(OP_PREVIOUS).error == 0) backwards += f.Record();
  EXPECT_EQ(backwards, "edcba");
}

TEST_F(ReadingTest, PreviousStartsFromTheLastSequentialStep) {
  RecordFile& f = Open(kLetters25);
  f.Call(OP_SET);
  f.Call(OP_NEXT);
  f.Call(OP_NEXT);
  EXPECT_EQ(f.Call(OP_PREVIOUS).error, 0);
  EXPECT_EQ(f.Record(), "ABCDEFGHIJ") << "the record before the last one read";
  EXPECT_EQ(f.Call(OP_NEXT).error, 0);
  EXPECT_EQ(f.Record(), "ABCDEFGHIJ") << "next_pos kept the start just read";

  EXPECT_EQ(f.Call(OP_SET_POS, {14}).error, 0);
  EXPECT_EQ(f.Call(OP_PREVIOUS).error, 0);
  EXPECT_EQ(f.Record(), "NOPQRSTUVW") << "after OP_SET_POS: the record there";
}

TEST_F(ReadingTest, PreviousRightAfterOpenReportsTheStart) {
  RecordFile& f = Open(kLetters25);
  EXPECT_EQ(f.Call(OP_PREVIOUS).error, kErrEndOfFile);
}

TEST_F(ReadingTest, EndOfFileLooksAtTheNextPosition) {
  RecordFile& empty = Open("");
  EXPECT_EQ(empty.Call(OP_EOF).value, 1u) << "right after opening";
  empty.Call(OP_SET);
  EXPECT_EQ(empty.Call(OP_EOF).value, 1u) << "empty file";

  RecordFile& f = Open(kLetters25);
  EXPECT_EQ(f.Call(OP_EOF).value, 1u) << "right after opening";
  f.Call(OP_SET);
  EXPECT_EQ(f.Call(OP_EOF).value, 0u);
  for (int i = 0; i < 3; ++i) f.Call(OP_NEXT);
  const CallResult r = f.Call(OP_EOF);
  EXPECT_EQ(r.value, 1u) << "after the last record";
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(f.Call(OP_POINTER).value, 21u) << "the test moves nothing";
}

TEST_F(ReadingTest, ReadsInBufferedModeMatchDirectMode) {
  for (uint32_t mode : {kModeShared, kModeBuffered, kModeExclusive}) {
    SCOPED_TRACE(mode);
    RecordFile& f = Open(kLetters25, 10, mode);
    f.Call(OP_SET);
    std::string all;
    while (f.Call(OP_NEXT).error == 0) all += f.Record();
    EXPECT_EQ(all, "ABCDEFGHIJKLMNOPQRSTUVWXY     ");
  }
}

TEST_F(ReadingTest, OemFileReadsConvertTheWholeRecord) {
  RecordFile& f = Open("\x81\x82", 4, kModeShared, kDeclOem);
  EXPECT_EQ(f.Call(OP_GET, {1}).error, 0);
  EXPECT_EQ(f.Record(), "\xFC\xE9  ") << "CP437 to CP1252, cleared tail kept";
}

// Reads through the window copy a record the window holds whole straight
// into the record buffer, and clear it first otherwise. Either way the
// record must be what clearing (blanks, for the string field) and then
// reading gives: checked on a record filled with other bytes before each
// read, over window hits and loads, a short last record, a shorter read, both
// directions and a failing load, with and without OEM conversion.
TEST_F(ReadingTest, EveryReadLeavesTheRecordAsAClearAndTheReadWould) {
  std::string bytes;
  for (int i = 0; i < 2505; ++i)
    bytes += static_cast<char>(i % 7 == 0 ? 0x81 : 'A' + (i / 10) % 26);
  for (uint8_t attributes : {uint8_t{0}, kDeclOem}) {
    SCOPED_TRACE(attributes);
    RecordFile& f = Open(bytes, 10, kModeBuffered, attributes);
    // The record a clear and a read of `len` bytes at `offset` leave.
    auto expected = [&](size_t offset, size_t len) {
      std::string record = bytes.substr(offset, std::min(len, bytes.size() - offset));
      record.resize(10, ' ');
      if (attributes == kDeclOem)
        for (char& c : record)
          c = static_cast<char>(OemToAnsiByte(static_cast<uint8_t>(c)));
      return record;
    };
    struct Step {
      int32_t opcode;
      std::vector<uintptr_t> args;
      size_t offset, len;  // what the read delivers
    };
    const Step steps[] = {
        {OP_GET, {1}, 0, 10},          // a load
        {OP_GET, {11}, 10, 10},        // the window holds it
        {OP_GET, {2501}, 2500, 10},    // the short last record
        {OP_GET_LEN, {11, 4}, 10, 4},  // fewer bytes than clearing sets
        {OP_SET, {}, 0, 0},
        {OP_PREVIOUS, {}, 2495, 10},  // a load that ends at the record
        {OP_PREVIOUS, {}, 2485, 10},  // the window holds it
        {OP_GET, {1001}, 1000, 10},   // inside that window too
        {OP_SET_POS, {1011}, 0, 0},
        {OP_NEXT, {}, 1010, 10},
    };
    for (const Step& step : steps) {
      f.SetRecord(std::string(10, 'g'));
      ASSERT_EQ(f.Call(step.opcode, step.args).error, 0) << step.offset;
      if (step.opcode == OP_SET || step.opcode == OP_SET_POS) continue;
      EXPECT_EQ(f.Record(), expected(step.offset, step.len)) << step.offset;
    }
    // A load that fails leaves the record cleared.
    f.SetRecord(std::string(10, 'g'));
    files_.Fail({FileService::kRead, 1, false, kErrReadFault});
    EXPECT_EQ(f.Call(OP_GET, {1}).error, kErrReadFault);
    EXPECT_EQ(f.Record(), std::string(10, ' '));
    f.Close();
  }
}

TEST_F(ReadingTest, ClearRecordKeepsTheCurrentRecord) {
  RecordFile& f = Open(kLetters25);
  f.Call(OP_GET, {11});
  EXPECT_EQ(f.Call(OP_CLEAR_RECORD, {1}).error, 0);
  EXPECT_EQ(f.Record(), std::string(10, '\xFF')) << "highest values";
  f.Call(OP_CLEAR_RECORD, {0});
  EXPECT_EQ(f.Record(), std::string(10, ' '));
  EXPECT_EQ(f.Call(OP_POINTER).value, 11u);
}

// A read the host refuses outright reports the host's error; a read that
// finds nothing below the cached size (the file was cut behind the driver's
// back) reports the end of the file, and OP_NEXT does not claim success.
TEST_F(ReadingTest, FailedAndEmptyReadsAreErrors) {
  RecordFile& f = Open(kLetters25, 10, kModeExclusive);  // cached size
  ASSERT_EQ(f.Call(OP_GET, {11}).error, 0);
  ASSERT_EQ(Field(f.Fcb()->last_bytes), 10u);
  files_.Fail({FileService::kRead, 1, false, kErrReadFault});
  EXPECT_EQ(f.Call(OP_GET, {1}).error, kErrReadFault);
  EXPECT_EQ(f.Call(OP_POINTER).value, 0u);
  EXPECT_EQ(Field(f.Fcb()->last_bytes), 0u) << "nothing was read";

  files_.Fail({FileService::kSeek, 1, false, kErrGeneralFailure});
  EXPECT_EQ(f.Call(OP_GET, {1}).error, kErrGeneralFailure);

  files_.Put(name_, "ABCDE");  // cut by someone else; file_size still 25
  f.Call(OP_SET_POS, {11});
  EXPECT_EQ(f.Call(OP_NEXT).error, kErrEndOfFile);
  EXPECT_EQ(f.Call(OP_NEXT).error, kErrEndOfFile);
}

TEST_F(ReadingTest, RecordLengthZeroNeverReadsSuccessfully) {
  RecordFile& f = Open(kLetters25, 0);
  EXPECT_EQ(f.Call(OP_GET, {1}).error, kErrEndOfFile);
  f.Call(OP_SET);
  EXPECT_EQ(f.Call(OP_NEXT).error, kErrEndOfFile);
  EXPECT_EQ(f.Call(OP_PREVIOUS).error, kErrEndOfFile);
  f.Call(OP_SET);
  EXPECT_EQ(f.Call(OP_PREVIOUS).error, kErrEndOfFile);
}

TEST_F(ReadingTest, SequentialReadsAllocateNothing) {
  for (uint32_t mode : {kModeShared, kModeBuffered}) {
    SCOPED_TRACE(mode);
    RecordFile& f = Open(std::string(1000, 'r'), 10, mode);
    f.Call(OP_SET);
    const uint64_t before = AllocationCount();
    for (int i = 0; i < 50; ++i) f.Call(OP_NEXT);
    for (int i = 0; i < 50; ++i) f.Call(OP_PREVIOUS);
    for (uintptr_t pos = 1; pos < 500; pos += 37) f.Call(OP_GET, {pos});
    EXPECT_EQ(AllocationCount(), before);
  }
}

}  // namespace

}  // namespace q9dos
