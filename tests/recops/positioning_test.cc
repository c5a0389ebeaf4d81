// Positions through DOS: OP_SET_POS, OP_RESET and OP_REGET with position
// strings, OP_POINTER and OP_POSITION.
#include <gtest/gtest.h>

#include <string>

#include "driver/base/scratch_buffer.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/recops/record_ops_fixture.h"

namespace q9dos {

namespace {

using PositioningTest = RecordOpsTest;

// Four bytes, low byte first: PositionBytes(11) is 0x0B followed by three zero bytes.
std::string PositionBytes(uint32_t pos) {
  return std::string{static_cast<char>(pos), static_cast<char>(pos >> 8),
                     static_cast<char>(pos >> 16), static_cast<char>(pos >> 24)};
}

TEST_F(PositioningTest, PositionStringBringsBackTheRecord) {
  RecordFile& f = Open(kLetters25);
  f.Call(OP_GET, {11});
  // After OP_GET at 11, OP_POSITION gives the 4-byte string of 11.
  const CallResult kept = f.Call(OP_POSITION);
  ASSERT_TRUE(kept.has_text);
  EXPECT_EQ(kept.text, PositionBytes(11));

  f.Call(OP_GET, {1});
  // OP_REGET reads the record at the kept position back into the record buffer.
  EXPECT_EQ(f.Call(OP_REGET, {}, {kept.text}).error, 0);
  EXPECT_EQ(f.Record(), "KLMNOPQRST");

  f.Call(OP_SET);
  f.Call(OP_NEXT);
  // OP_RESET only sets the next position; the following OP_NEXT reads the record there.
  EXPECT_EQ(f.Call(OP_RESET, {}, {kept.text}).error, 0);
  EXPECT_EQ(f.Call(OP_NEXT).error, 0);
  EXPECT_EQ(f.Record(), "KLMNOPQRST");
}

TEST_F(PositioningTest, PositionWithoutARecordIsZero) {
  RecordFile& f = Open(kLetters25);
  const CallResult none = f.Call(OP_POSITION);
  EXPECT_EQ(none.text, PositionBytes(0));
  f.Call(OP_GET, {1});
  EXPECT_EQ(f.Call(OP_REGET, {}, {none.text}).error, 0);
  // A zero position succeeds but leaves no current record, while the buffer keeps the record read
  // before.
  EXPECT_EQ(f.Call(OP_POINTER).value, 0u) << "rereading nothing drops the record";
  EXPECT_EQ(f.Record(), "ABCDEFGHIJ");
  f.Call(OP_RESET, {}, {none.text});
  EXPECT_EQ(Field(f.Fcb()->next_pos), 1u) << "0 is taken as the first byte";
}

// Strings shorter than 4 bytes are read as the bytes they have. The host's
// copy of a string is only as long as the string (and its terminator), so
// ASan would catch a read past it.
TEST_F(PositioningTest, ShortPositionStringsReadOnlyTheirBytes) {
  const struct {
    std::string text;
    uint32_t pos;
  } kCases[] = {{"", 0},
                {"\x0B", 11},
                {std::string("\x0B\x00", 2), 11},
                {std::string("\x10\x00\x00", 3), 16},
                {PositionBytes(21) + "zz", 21}};
  RecordFile& f = Open(kLetters25);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pos);
    f.Call(OP_RESET, {}, {c.text});
    // OP_RESET turns position 0 into the first byte, 1.
    EXPECT_EQ(Field(f.Fcb()->next_pos), c.pos == 0 ? 1u : c.pos);
    EXPECT_EQ(f.Call(OP_REGET, {}, {c.text}).error, 0);
    EXPECT_EQ(f.Call(OP_POINTER).value, c.pos);
  }
}

TEST_F(PositioningTest, SetPosZeroMeansTheFirstByte) {
  RecordFile& f = Open(kLetters25);
  f.Call(OP_SET_POS, {0});
  EXPECT_EQ(Field(f.Fcb()->next_pos), 1u);
  // Next position 7 makes OP_NEXT read bytes 7 to 16, "GHIJKLMNOP".
  f.Call(OP_SET_POS, {7});
  EXPECT_EQ(f.Call(OP_NEXT).error, 0);
  EXPECT_EQ(f.Record(), "GHIJKLMNOP");
}

TEST_F(PositioningTest, PositionWithoutMemoryFailsWith8) {
  RecordFile& f = Open(kLetters25);
  f.Call(OP_GET, {1});
  // Releasing the scratch buffer makes OP_POSITION allocate again, so the lasting allocation fault
  // makes it fail with kErrNotEnoughMemory and an empty text.
  ReleaseScratchBuffer();
  FailAllocation(1, /*persist=*/true);
  const CallResult r = f.Call(OP_POSITION);
  ClearAllocationFault();
  EXPECT_EQ(r.error, kErrNotEnoughMemory);
  EXPECT_TRUE(r.has_text);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(f.Call(OP_POSITION).text, PositionBytes(1)) << "memory is back";
}

}  // namespace

}  // namespace q9dos
