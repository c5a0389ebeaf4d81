// FILEBUFFERS and QUICKSCAN in the declaration and through OP_SEND, and the
// REGISTER command.
#include <gtest/gtest.h>

#include <string>

#include "driver/base/scratch_buffer.h"
#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/memory_files.h"
#include "tests/fileops/fileops_fixture.h"

namespace q9dos {

namespace {

class DriverOptionsTest : public ClearsAllocationFaults {
 protected:
  DriverOptionsTest() { files_.Put(FullName("a.dat"), "0123456789"); }

  // Opens a.dat with a record of `record_len` bytes in `mode`.
  void Open(HostFile& file, uint32_t mode) {
    ASSERT_EQ(file.Call(OP_OPEN, {mode}).Message(), "");
  }
  std::string Send(HostFile& file, const std::string& text) {
    const CallResult result = file.Call(OP_SEND, {}, {text});
    EXPECT_EQ(result.error, 0) << text;
    EXPECT_TRUE(result.has_text) << text;
    return result.text;
  }
  static uint32_t BufferSize(HostFile& file) { return Field(file.Fcb()->buffer_size); }
  // The block's buffer is the BufferedFile's, of buffer_size bytes.
  static void ExpectBufferAttached(HostFile& file) {
    const BufferedFile* buffered = BufferedFileOf(file);
    ASSERT_NE(buffered, nullptr);
    EXPECT_EQ(buffered->data(), Field(file.Fcb()->buffer));
    EXPECT_EQ(buffered->capacity(), BufferSize(file));
  }

  MemoryFiles files_;
  ScopedFileServices use_{files_};
};

TEST_F(DriverOptionsTest, DeclaredOptions) {
  const struct {
    const char* options;
    uint32_t mode, record_len, buffer_size;
    bool buffered;
  } kCases[] = {
      {"/QUICKSCAN=OFF/FILEBUFFERS=4", 0x12, 100, 2048, false},
      {"QUICKSCAN=OFF", 0x12, 100, 1024, true},  // no slash: no option
      {"/NOSUCH=1", 0x12, 100, 1024, true},
      {"/quickscan=off", 0x12, 100, 1024, false},
      {"/ QUICKSCAN=OFF", 0x12, 100, 1024, true},  // leading blank
      {"/QUICKSCAN=ON", 0x42, 100, 512, true},
      {"/QUICKSCAN=OFFLINE", 0x12, 100, 1024, false},
      {"/QUICKSCAN=YES", 0x12, 100, 1024, true},
      {"/FILEBUFFERS=x8", 0x12, 100, 4096, true},
      {"/FILEBUFFERS=", 0x12, 100, 1024, true},
      {"/FILEBUFFERS=abc", 0x12, 100, 1024, true},
      {"/FILEBUFFERS=0", 0x42, 100, 100, false},
      {"/FILEBUFFERS=4", 0x42, 3000, 3000, false},
      {"/FILEBUFFERS=4/FILEBUFFERS=3", 0x12, 100, 1536, true},
      {"/FILEBUFFERS=8388608", 0x12, 100, 1024, true},
      {"/FILEBUFFERS=99999999999999999999", 0x12, 100, 1024, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    HostFile file(&DOS, Declaration("a.dat", c.record_len, c.options));
    Open(file, c.mode);
    EXPECT_EQ(BufferSize(file), c.buffer_size);
    ExpectBufferAttached(file);
    EXPECT_EQ(BufferedFileOf(file)->buffered(), c.buffered);
    EXPECT_EQ((file.Fcb()->io_flags & kIoQuickScan) != 0, c.buffered);
    EXPECT_STREQ(file.Fcb()->options, c.options) << "declared text kept";
  }
}

TEST_F(DriverOptionsTest, SendAnswersAndSets) {
  HostFile file(&DOS, Declaration("a.dat", 100));
  Open(file, 0x12);
  EXPECT_EQ(Send(file, "FILEBUFFERS"), "1024");
  EXPECT_EQ(BufferSize(file), 1024u);
  EXPECT_EQ(Send(file, "FILEBUFFERS=4"), "1024") << "the size before";
  EXPECT_EQ(BufferSize(file), 2048u);
  ExpectBufferAttached(file);
  EXPECT_EQ(Send(file, "filebuffers=1 and more"), "2048");
  EXPECT_EQ(BufferSize(file), 512u);
  ExpectBufferAttached(file);

  EXPECT_EQ(Send(file, "QUICKSCAN"), "ON");
  EXPECT_EQ(Send(file, "QUICKSCAN=YES"), "ON");
  EXPECT_TRUE(BufferedFileOf(file)->buffered());
  EXPECT_EQ(Send(file, "QuickScan=Off"), "ON");
  EXPECT_FALSE(BufferedFileOf(file)->buffered());
  EXPECT_EQ(Send(file, "QUICKSCAN"), "OFF");
  EXPECT_EQ(Send(file, "QUICKSCAN=ON"), "OFF");
  EXPECT_TRUE(BufferedFileOf(file)->buffered());

  for (const char* unknown : {"NOSUCH", " FILEBUFFERS", "REGISTER ", ""}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(Send(file, unknown), "");
  }
}

TEST_F(DriverOptionsTest, QuickScanAlreadyOnCallsNothing) {
  HostFile file(&DOS, Declaration("a.dat", 100));
  Open(file, 0x12);
  WriteThroughWindow(file, 4, "ab");
  const BufferedFile before = *BufferedFileOf(file);
  files_.ClearLog();

  EXPECT_EQ(Send(file, "QUICKSCAN=ON"), "ON");

  EXPECT_TRUE(files_.Calls().empty());
  const BufferedFile* after = BufferedFileOf(file);
  EXPECT_EQ(after->flags(), before.flags());
  EXPECT_EQ(after->window_pos(), before.window_pos());
  EXPECT_EQ(after->window_len(), before.window_len());
  EXPECT_EQ(after->cursor(), before.cursor());
}

// A switch the BufferedFile cannot make (its dirty window cannot be
// written) keeps the flag in step with the BufferedFile.
TEST_F(DriverOptionsTest, FailedSwitchKeepsQuickScan) {
  HostFile file(&DOS, Declaration("a.dat", 100));
  Open(file, 0x12);
  WriteThroughWindow(file, 0, "ab");
  files_.Fail({FileService::kWrite, 1, false, kErrDiskFull});
  EXPECT_EQ(Send(file, "QUICKSCAN=OFF"), "ON");
  EXPECT_TRUE(BufferedFileOf(file)->buffered());
  EXPECT_EQ(Send(file, "QUICKSCAN"), "ON");
  ASSERT_EQ(file.Call(OP_CLOSE).Message(), "");
  EXPECT_EQ(files_.Get(FullName("a.dat")), "ab23456789");
}

// Sizes no allocation meets, and a window that cannot shrink, leave the
// old buffer in place; the file keeps working with it.
TEST_F(DriverOptionsTest, UnmetSizesKeepTheOldBuffer) {
  HostFile file(&DOS, Declaration("a.dat", 100));
  Open(file, 0x12);
  Send(file, "FILEBUFFERS=4");  // gives the thread room for answers
  WriteThroughWindow(file, 0, "ab");
  const uint8_t* buffer = file.Fcb()->buffer;

  const struct {
    const char* option;
    uint64_t faults;  // allocations refused while the option ran
  } kCases[] = {
      {"FILEBUFFERS=8388607", 1},  // asks for 8388607 * 512 bytes
      {"FILEBUFFERS=8388608", 0},  // more than any buffer: not even asked
      {"FILEBUFFERS=4294967296", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.option);
    const uint64_t fired = AllocationFaultsFired();
    // The command's own copy is the first request; every later one fails.
    FailAllocation(2, /*persist=*/true);
    EXPECT_EQ(Send(file, c.option), "2048");
    ClearAllocationFault();
    EXPECT_EQ(AllocationFaultsFired() - fired, c.faults);
    EXPECT_EQ(Field(file.Fcb()->buffer), buffer);
    EXPECT_EQ(BufferSize(file), 2048u);
    ExpectBufferAttached(file);
  }

  files_.Fail({FileService::kWrite, 1, false, kErrDiskFull});
  EXPECT_EQ(Send(file, "FILEBUFFERS=1"), "2048");
  EXPECT_EQ(Field(file.Fcb()->buffer), buffer) << "the window could not shrink";
  EXPECT_TRUE(BufferedFileOf(file)->dirty());

  ASSERT_EQ(file.Call(OP_FLUSH).Message(), "");
  EXPECT_EQ(files_.Get(FullName("a.dat")), "ab23456789");
}

// A record of 0 bytes with FILEBUFFERS=0 asks for no buffer at all: the
// old one stays attached (a freed one would be caught by the sanitizers).
TEST_F(DriverOptionsTest, BufferOfNoBytesKeepsTheOldOne) {
  HostFile file(&DOS, Declaration("a.dat", 0));
  Open(file, 0x12);
  WriteThroughWindow(file, 0, "ab");
  EXPECT_EQ(Send(file, "FILEBUFFERS=0"), "1024");
  EXPECT_EQ(BufferSize(file), 1024u);
  ExpectBufferAttached(file);
  ASSERT_EQ(file.Call(OP_CLOSE).Message(), "");
  EXPECT_EQ(files_.Get(FullName("a.dat")), "ab23456789");
}

// On a file that is not open the options work on a fresh block; what they
// make goes when the block goes.
TEST_F(DriverOptionsTest, OptionsOnAClosedFileLeakNothing) {
  ReleaseScratchBuffer();
  const int64_t before = OutstandingBlocks();
  {
    HostFile file(&DOS, Declaration("a.dat", 100));
    EXPECT_EQ(Send(file, "FILEBUFFERS=4"), "0");
    EXPECT_EQ(Send(file, "QUICKSCAN"), "OFF") << "a rebuilt block";
    EXPECT_EQ(Send(file, "QUICKSCAN=ON"), "OFF");
    file.Fcb()->status |= kStatusMarked;
    EXPECT_EQ(Send(file, "FILEBUFFERS=4"), "0");
    EXPECT_NE(BufferedFileOf(file), nullptr);
    EXPECT_EQ(BufferSize(file), 2048u);
  }
  ReleaseScratchBuffer();
  EXPECT_EQ(OutstandingBlocks(), before);
}

TEST_F(DriverOptionsTest, Register) {
  const std::string address = std::to_string(reinterpret_cast<uintptr_t>(&Dos$DrvReg));
  HostFile file(&DOS, Declaration("a.dat", 100));

  CallResult result = file.Call(OP_SEND, {}, {"REGISTER"});
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.text, address);
  EXPECT_EQ(result.value, reinterpret_cast<uintptr_t>(&Dos$DrvReg));
  EXPECT_EQ(file.Fcb(), nullptr) << "a block not in use goes";

  result = file.Call(OP_SEND, {}, {"register"});
  EXPECT_EQ(result.error, 0);
  EXPECT_TRUE(result.has_text);
  EXPECT_EQ(result.text, "") << "lower case is an unknown option";
  EXPECT_EQ(result.value, 0u);
  EXPECT_NE(file.Fcb(), nullptr);

  Open(file, 0x42);
  result = file.Call(OP_SEND, {}, {"REGISTER"});
  EXPECT_EQ(result.text, address);
  EXPECT_EQ(result.value, reinterpret_cast<uintptr_t>(&Dos$DrvReg));
  ASSERT_NE(file.Fcb(), nullptr) << "an open file keeps its block";
  EXPECT_NE(BufferedFileOf(file), nullptr);
}

}  // namespace

}  // namespace q9dos
