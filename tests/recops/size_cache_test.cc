// The size cache through DOS: OP_BYTES and OP_RECORDS, and when the host is
// asked for the length again.
#include <gtest/gtest.h>

#include <string>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "tests/recops/record_ops_fixture.h"

namespace q9dos {

namespace {

using SizeCacheTest = RecordOpsTest;

TEST_F(SizeCacheTest, RecordsCountsWholeRecordsOnly) {
  const struct {
    std::string bytes;
    uint32_t record_len;
    uintptr_t records;
  } kCases[] = {
      {kLetters25, 10, 2}, {"", 10, 0}, {kLetters25, 1, 25}, {kLetters25, 0, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + "/" + std::to_string(c.record_len));
    RecordFile& f = Open(c.bytes, c.record_len);
    const CallResult r = f.Call(OP_RECORDS);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.value, c.records);
  }
}

TEST_F(SizeCacheTest, BytesAnswersTheLastTransferWhenTheHostAsks) {
  RecordFile& f = Open(kLetters25);
  f.Call(OP_GET, {21});
  EXPECT_EQ(f.Call(OP_BYTES).value, 25u) << "status bit 1 clear: file size";
  f.Fcb()->status |= kStatusLastBytes;
  EXPECT_EQ(f.Call(OP_BYTES).value, 5u);
  f.Call(OP_ADD);
  EXPECT_EQ(f.Call(OP_BYTES).value, 10u);
  f.Fcb()->status &= ~kStatusLastBytes;
  EXPECT_EQ(f.Call(OP_BYTES).value, 35u);
}

// Only shared mode without buffering sees what others append; the other
// modes answer from the size cached at opening.
TEST_F(SizeCacheTest, OnlySharedDirectModeSeesOtherAppends) {
  const struct {
    uint32_t mode;
    uintptr_t bytes, records;
  } kCases[] = {{kModeShared, 30, 3}, {kModeBuffered, 25, 2}, {kModeExclusive, 25, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    RecordFile& f = Open(kLetters25, 10, c.mode);
    files_.Put(name_, std::string(kLetters25) + "12345");
    EXPECT_EQ(f.Call(OP_BYTES).value, c.bytes);
    EXPECT_EQ(f.Call(OP_RECORDS).value, c.records);
  }
}

// A host length of 2^31 or more cannot be used: the refresh fails with 5.
const FileServices* HugeLengthServices(MemoryFiles& files) {
  static FileServices table;
  table = *files.Services();
  table.get_len = [](uint32_t, uint32_t* len) {
    *len = 0x80000000u;
    return 0;
  };
  return &table;
}

TEST_F(SizeCacheTest, HugeLengthFailsTheRefresh) {
  RecordFile& f = Open(kLetters25);
  ScopedFileServices huge(HugeLengthServices(files_));
  CallResult r = f.Call(OP_BYTES);
  EXPECT_EQ(r.error, kErrAccessDenied);
  EXPECT_EQ(r.value, 25u) << "the cached size";
  r = f.Call(OP_RECORDS);
  EXPECT_EQ(r.error, kErrAccessDenied);
  EXPECT_EQ(r.value, 0u);
  EXPECT_EQ(f.Call(OP_GET, {1}).error, kErrAccessDenied);
  EXPECT_EQ(f.Call(OP_ADD).error, kErrAccessDenied);
  EXPECT_EQ(Field(f.Fcb()->file_size), 25u);
  EXPECT_EQ(Field(f.Fcb()->lock_depth), 0) << "the write's lock level is back";
}

// A length the host cannot tell is no empty file: an append must fail
// rather than write over the start of the file.
TEST_F(SizeCacheTest, FailedLengthQueryFailsTheAppend) {
  RecordFile& f = Open(kLetters25);
  files_.Fail(
      FaultPlan(FileService::kGetLen, /*countdown=*/1, /*persist=*/true, kErrReadFault));
  f.SetRecord("0123456789");
  EXPECT_EQ(f.Call(OP_ADD).error, kErrAccessDenied);
  files_.ClearFaults();
  EXPECT_EQ(Bytes(), kLetters25);
  EXPECT_EQ(Field(f.Fcb()->file_size), 25u);
}

}  // namespace

}  // namespace q9dos
