// BufferedFile against the in-memory file services: window moves, end-of-file
// marks, write-behind, buffer changes and failures, with the service call log
// as the witness of which host calls each operation makes.
#include "driver/bufio/buffered_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/memory_files.h"

namespace q9dos {

namespace {

// Every test works on this one file name; Open() replaces its contents with Put before opening it.
constexpr char kName[] = "F.DAT";
// Read-write with nothing denied to others, so LocksPassTheRegionToTheHost can open the same file
// a second time with the same mode.
constexpr uint32_t kMode = kAccessReadWrite | kShareDenyNone;

// "0123456789abcdefghij..." cut to n bytes: every offset has its own byte.
std::string Pattern(size_t n) {
  static const char kChars[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s;
  // sizeof counts the closing zero, so the pattern cycles through 62 characters: offset 10 is 'a',
  // offset 20 is 'k', offset 36 is 'A' and offset 62 is '0' again.
  for (size_t i = 0; i < n; ++i) s += kChars[i % (sizeof(kChars) - 1)];
  return s;
}

// The next call of `service` fails with `error`.
FaultPlan ErrorOn(FileService service, int error) {
  FaultPlan plan;
  plan.service = service;
  plan.error = error;
  return plan;
}

// The next call of `service` moves at most `count` bytes, then fails with
// `error` (0: succeeds with the short count).
FaultPlan ShortOn(FileService service, uint32_t count, int error = 0) {
  FaultPlan plan;
  plan.service = service;
  // The cap on bytes moved; with error left at 0 the call succeeds and reports only the short
  // count.
  plan.short_count = count;
  plan.error = error;
  return plan;
}

class BufferedFileTest : public ::testing::Test {
 protected:
  // Tests that loop over cases call Destroy and Init themselves so each case starts from a fresh
  // file_; TearDown then destroys the last one.
  void SetUp() override { file_.Init(); }
  void TearDown() override { file_.Destroy(); }

  // Opens kName holding `contents`, with an owned buffer of `capacity`
  // bytes and buffering on or off; the call log starts empty.
  void Open(const std::string& contents, uint32_t capacity, bool buffered = true) {
    files_.Put(kName, contents);
    ASSERT_EQ(file_.Open(kName, kMode), 0);
    // A null memory pointer makes file_ allocate a buffer it owns (owns_data() is true), while
    // caller memory leaves owns_data() false.
    file_.SetBuffer(buffered ? BufferedFile::kBufferingOn : BufferedFile::kBufferingOff,
                    nullptr, capacity);
    ASSERT_EQ(file_.error(), 0);
    // Clearing here keeps the open and the buffer setup out of every later trace and of any
    // Calls().empty() check.
    files_.ClearLog();
  }

  // Seek and read as every caller does; the bytes read, or "<failed>".
  std::string ReadAt(uint32_t offset, uint32_t count) {
    if (file_.Seek(offset) != 0) return "<failed>";
    std::string out(count, '\0');
    const int32_t got = file_.Read(out.data(), count);
    // Read returns a negative count on failure; a short non-negative count is kept, so reads at
    // the end of the file come back as shorter strings.
    if (got < 0) return "<failed>";
    out.resize(static_cast<size_t>(got));
    return out;
  }

  int32_t WriteAt(uint32_t offset, const std::string& bytes) {
    if (file_.Seek(offset) != 0) return -1;
    return file_.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

  std::string OnDisk() const { return files_.Get(kName).value_or("<none>"); }

  // The host calls that `action` makes, as "seek 0, write 8".
  std::string CallsOf(const std::function<void()>& action) {
    files_.ClearLog();
    action();
    std::string trace;
    for (const MemoryCall& call : files_.Calls()) {
      if (!trace.empty()) trace += ", ";
      trace += FileServiceName(call.service);
      switch (call.service) {
        case FileService::kSeek:
        case FileService::kRead:
        case FileService::kWrite:
          // For seek the number is the offset, for read and write the byte count, as in "seek 10,
          // read 16".
          trace += " " + std::to_string(call.a);
          break;
        case FileService::kLock:
        case FileService::kUnlock:
          // Printed as offset+length of the locked region.
          trace += " " + std::to_string(call.a) + "+" + std::to_string(call.b);
          break;
        default:
          break;
      }
    }
    return trace;
  }

  // The window's valid bytes.
  std::string Window() const {
    // Valid only while data() is non-null; tests call it only when a window is expected.
    return std::string(reinterpret_cast<const char*>(file_.data()), file_.window_len());
  }

  MemoryFiles files_;
  // Built from files_, which is declared above it and so is constructed first; members are
  // destroyed in reverse order, so file_ goes first, before use_ and files_.
  ScopedFileServices use_{files_};
  BufferedFile file_;
};

// --- Open, create, close, length, locks. --------------------------------

TEST_F(BufferedFileTest, InitLeavesNoFileNoBufferAndDirectMode) {
  EXPECT_EQ(file_.handle(), 0u);
  EXPECT_EQ(file_.data(), nullptr);
  EXPECT_EQ(file_.capacity(), 0u);
  EXPECT_EQ(file_.flags(), 0);
  // With no handle Length answers 0 without asking the host, which the empty log confirms.
  EXPECT_EQ(file_.Length(), 0u) << "no file, no host call, length 0";
  EXPECT_TRUE(files_.Calls().empty());
}

TEST_F(BufferedFileTest, FailedOpenKeepsNoHandleAndTheHostError) {
  EXPECT_EQ(file_.Open("MISSING.DAT", kMode), kErrFileNotFound);
  EXPECT_EQ(file_.handle(), 0u);
  EXPECT_EQ(file_.error(), kErrFileNotFound);
  // The requested mode is kept even though the open failed.
  EXPECT_EQ(file_.mode(), kMode);
}

TEST_F(BufferedFileTest, CreateClosesTheNewFileAtOnce) {
  // Create only makes the file: it is closed at once, so no handle stays open and the new file is
  // empty.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Create("NEW.DAT", 0), 0); }), "create, close");
  EXPECT_EQ(file_.handle(), 0u);
  EXPECT_EQ(files_.Get("NEW.DAT"), "");
  EXPECT_EQ(files_.OpenHandles(), 0);
}

TEST_F(BufferedFileTest, LengthKeepsTheHostPosition) {
  Open(Pattern(40), 16, /*buffered=*/false);
  ASSERT_EQ(file_.Seek(7), 0);
  // Length reads the current position, asks for the length, then seeks back to 7, so the next read
  // still gets the byte at offset 7.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Length(), 40u); }), "getpos, getlen, seek 7");
  std::string byte(1, '\0');
  ASSERT_EQ(file_.Read(byte.data(), 1), 1);
  EXPECT_EQ(byte, "7");
}

TEST_F(BufferedFileTest, LocksPassTheRegionToTheHost) {
  Open(Pattern(4), 16);
  BufferedFile other;
  other.Init();
  ASSERT_EQ(other.Open(kName, kMode), 0);
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Lock(0, 1), 0); }), "lock 0+1");
  // The region locked through file_'s handle is refused to the second handle until it is unlocked.
  EXPECT_EQ(other.Lock(0, 1), kErrSharingViolation);
  EXPECT_EQ(other.error(), kErrSharingViolation);
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Unlock(0, 1), 0); }), "unlock 0+1");
  EXPECT_EQ(other.Lock(0, 1), 0);
  EXPECT_EQ(other.Unlock(0, 1), 0);
  other.Destroy();
}

// --- Loads and reads. ----------------------------------------------------

TEST_F(BufferedFileTest, LoadReadsOneWholeBufferAtTheRequestedOffset) {
  Open(Pattern(40), 16);
  // The load seeks to the requested offset 10, with no rounding down, and reads one whole 16-byte
  // buffer; the window then covers 10..26 and the cursor sits 4 bytes in, past "abcd".
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(ReadAt(10, 4), "abcd"); }), "seek 10, read 16");
  EXPECT_EQ(file_.window_pos(), 10u);
  EXPECT_EQ(file_.window_len(), 16u);
  EXPECT_EQ(file_.cursor(), 4u);
  EXPECT_FALSE(file_.stale());
}

TEST_F(BufferedFileTest, ReadsInsideACleanWindowMakeNoHostCall) {
  Open(Pattern(40), 16);
  ASSERT_EQ(ReadAt(0, 1), "0");
  EXPECT_EQ(CallsOf([&] {
              // The load at 0 left the window at 0..16, so offsets 10..16 lie inside it and an
              // empty read at 16 is still inside.
              EXPECT_EQ(ReadAt(10, 6), "abcdef") << "ends at the window end";
              EXPECT_EQ(ReadAt(16, 0), "") << "empty read at the window end";
            }),
            "");
  // Offsets 10..17 need byte 16, one past the window, so a new load starts at 10 rather than at
  // the old window.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(ReadAt(10, 7), "abcdefg"); }), "seek 10, read 16")
      << "one byte beyond the window reloads from the requested offset";
}

TEST_F(BufferedFileTest, ReadsAtAndAcrossTheEndOfTheFile) {
  const struct {
    uint32_t size, offset, count;
    const char* expect;
    uint32_t window_len;
    const char* why;
  } kCases[] = {
      {10, 10, 4, "", 0, "read at the end loads an empty window"},
      {10, 25, 4, "", 0, "read beyond the end loads an empty window"},
      {10, 8, 4, "89", 2, "read across the end gets the bytes up to it"},
      {0, 0, 1, "", 0, "read of an empty file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    Open(Pattern(c.size), 16);
    EXPECT_EQ(ReadAt(c.offset, c.count), c.expect);
    EXPECT_EQ(file_.window_len(), c.window_len);
    // The mark sits right behind the valid bytes, which is index 0 when the window is empty.
    EXPECT_EQ(file_.data()[c.window_len], BufferedFile::kEndOfFileMark);
    file_.Destroy();
    file_.Init();
  }
}

TEST_F(BufferedFileTest, EndOfFileMarkOnlyAfterAShortLoad) {
  for (const uint32_t size : {15u, 16u, 17u}) {
    SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
    files_.Put(kName, Pattern(size));
    ASSERT_EQ(file_.Open(kName, kMode), 0);
    // 16 bytes for the buffer plus a 17th guard byte set to 0x55 that file_ must never touch.
    std::vector<uint8_t> memory(17, 0x55);  // one guard byte behind 16
    file_.SetBuffer(BufferedFile::kBufferingOn, memory.data(), 16);
    ASSERT_EQ(ReadAt(0, 1), "0");
    EXPECT_EQ(file_.window_len(), std::min(size, 16u));
    if (size < 16) {
      // A 15-byte file fills 15 of 16 bytes, so the mark goes at index 15; 16- and 17-byte files
      // fill the buffer and get no mark.
      EXPECT_EQ(memory[size], BufferedFile::kEndOfFileMark);
    }
    EXPECT_EQ(memory[16], 0x55) << "nothing is marked behind a full buffer";
    EXPECT_FALSE(file_.owns_data());
    file_.Destroy();
    file_.Init();
  }
}

TEST_F(BufferedFileTest, ReadLargerThanTheBufferFailsAfterTheFlush) {
  Open(Pattern(40), 8);
  ASSERT_EQ(WriteAt(0, "AB"), 2);
  EXPECT_EQ(CallsOf([&] {
              std::string out(9, '\0');
              // Nine bytes do not fit an 8-byte buffer: the dirty "AB" is flushed first, then the
              // read fails with -1 while error() stays 0.
              EXPECT_EQ(file_.Read(out.data(), 9), -1);
            }),
            "seek 0, write 2");
  EXPECT_EQ(file_.error(), 0);
  EXPECT_FALSE(file_.dirty());
  // Offsets 0 and 1 now hold "AB" and offset 2 still holds the pattern's '2'.
  EXPECT_EQ(OnDisk().substr(0, 3), "AB2");
}

// --- Seeks. -------------------------------------------------------------

TEST_F(BufferedFileTest, SeekToTheWindowEndStaysInsideOneFurtherMoves) {
  Open(Pattern(40), 16);
  ASSERT_EQ(WriteAt(0, "ABCD"), 4);
  // Offset 4 is the window's end (0 + 4 valid bytes), which counts as inside, so the dirty window
  // stays and nothing is written.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Seek(4), 0); }), "");
  EXPECT_EQ(file_.cursor(), 4u);
  EXPECT_TRUE(file_.dirty());
  // Offset 5 is outside: the dirty bytes are written back and an empty, stale window restarts at 5
  // with the cursor at 0.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Seek(5), 0); }), "seek 0, write 4");
  EXPECT_EQ(file_.window_pos(), 5u);
  EXPECT_EQ(file_.cursor(), 0u);
  EXPECT_EQ(file_.window_len(), 0u);
  EXPECT_TRUE(file_.stale());
  EXPECT_FALSE(file_.dirty());
  EXPECT_EQ(OnDisk().substr(0, 6), "ABCD45");
}

TEST_F(BufferedFileTest, SeekOutsideACleanWindowMakesNoHostCall) {
  Open(Pattern(40), 16);
  ASSERT_EQ(ReadAt(0, 1), "0");
  // A clean window is simply dropped on a seek out of it, and the following flush has nothing to
  // write.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Seek(30), 0); }), "");
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Flush(), 0); }), "");
  EXPECT_EQ(file_.window_len(), 0u);
}

// --- Writes and flushes. ------------------------------------------------

TEST_F(BufferedFileTest, WritesGatherUntilTheBufferIsFull) {
  Open(Pattern(20), 8);
  EXPECT_EQ(CallsOf([&] {
              EXPECT_EQ(WriteAt(2, "ABCDE"), 5);
              // 5 bytes at 2 plus 3 more reach 8, exactly the capacity, so everything stays in the
              // buffer.
              EXPECT_EQ(file_.Write("FGH", 3), 3) << "ends exactly at capacity";
            }),
            "");
  EXPECT_EQ(file_.window_len(), 8u);
  EXPECT_EQ(OnDisk(), Pattern(20)) << "nothing written yet";
  // The ninth byte does not fit, so the 8 bytes at 2 are written first and the window restarts at
  // 10 holding just "I".
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Write("I", 1), 1); }), "seek 2, write 8")
      << "one byte more flushes first";
  EXPECT_EQ(file_.window_pos(), 10u) << "window restarts at the position";
  EXPECT_EQ(file_.cursor(), 1u);
  EXPECT_EQ(file_.window_len(), 1u);
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Flush(), 0); }), "seek 10, write 1");
  // Offsets 2..10 hold "ABCDEFGHI" and offsets 11..19 keep "bcdefghij".
  EXPECT_EQ(OnDisk(), "01ABCDEFGHIbcdefghij");
}

TEST_F(BufferedFileTest, WriteIntoALoadedWindowWritesTheWindowBack) {
  Open(Pattern(12), 16);
  // The load at 4 in a 12-byte file is short: the window covers 4..12, 8 bytes.
  ASSERT_EQ(ReadAt(4, 2), "45");
  ASSERT_EQ(WriteAt(6, "XY"), 2);
  EXPECT_EQ(ReadAt(5, 4), "5XY8") << "reads see the unwritten bytes";
  // The whole window is written back from its start, all 8 bytes, not only the 2 changed ones.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Flush(), 0); }), "seek 4, write 8");
  EXPECT_EQ(OnDisk(), "012345XY89ab");
}

TEST_F(BufferedFileTest, WriteBeyondTheEndGrowsTheFile) {
  Open(Pattern(4), 16);
  ASSERT_EQ(WriteAt(6, "XY"), 2);
  ASSERT_EQ(file_.Flush(), 0);
  // The host file grows to 8 bytes, and offsets 4 and 5, which were never written, read back as
  // zero bytes.
  EXPECT_EQ(OnDisk(), std::string("0123\0\0XY", 8));
}

TEST_F(BufferedFileTest, WriteLargerThanTheBufferGoesToTheHostDirectly) {
  Open(Pattern(30), 8);
  ASSERT_EQ(WriteAt(0, "AB"), 2);
  const std::string big = "MNOPQRSTUVWX";  // 12 bytes, buffer 8
  // The 12 bytes do not fit the 8-byte buffer: the dirty "AB" is flushed first, then the 12 bytes
  // go to the host at offset 2 with no copy in the window.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Write(big.data(), 12), 12); }),
            "seek 0, write 2, seek 2, write 12");
  EXPECT_EQ(file_.window_pos(), 14u) << "the position is behind the bytes";
  EXPECT_EQ(file_.window_len(), 0u);
  EXPECT_FALSE(file_.dirty());
  EXPECT_EQ(file_.Write("Z", 1), 1);
  ASSERT_EQ(file_.Flush(), 0);
  // "MNOPQRSTUVWX" fills offsets 2..13, "Z" is offset 14, and offsets 15..29 keep
  // "fghijklmnopqrst".
  EXPECT_EQ(OnDisk(), "ABMNOPQRSTUVWXZfghijklmnopqrst");
  EXPECT_EQ(ReadAt(12, 4), "WXZf");
}

TEST_F(BufferedFileTest, FailedWriteThroughIsReported) {
  Open(Pattern(30), 8);
  files_.Fail(ErrorOn(FileService::kWrite, kErrDiskFull));
  const std::string big(12, 'M');
  ASSERT_EQ(file_.Seek(3), 0);
  EXPECT_EQ(file_.Write(big.data(), 12), -1);
  EXPECT_EQ(file_.error(), kErrDiskFull);
  // The failed write-through moves no byte, so the file keeps its original 30 bytes.
  EXPECT_EQ(OnDisk(), Pattern(30));
}

TEST_F(BufferedFileTest, ShortFlushKeepsTheWindowForTheNextFlush) {
  Open(Pattern(20), 16);
  ASSERT_EQ(WriteAt(3, "ABCDEF"), 6);
  files_.Fail(ShortOn(FileService::kWrite, 2));
  // A flush that moves 2 of 6 bytes fails with kErrAccessDenied, even though the fault plan gave
  // no error.
  EXPECT_EQ(file_.Flush(), kErrAccessDenied);
  EXPECT_TRUE(file_.dirty());
  EXPECT_EQ(file_.window_len(), 6u);
  EXPECT_EQ(Window(), "ABCDEF");
  // The retry writes all 6 bytes again from the window start 3, not only the 4 that were missing.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Flush(), 0); }), "seek 3, write 6");
  EXPECT_EQ(OnDisk(), "012ABCDEF9abcdefghij");
}

TEST_F(BufferedFileTest, FailedFlushLeavesTheWindowWhereItWas) {
  Open(Pattern(40), 16);
  ASSERT_EQ(WriteAt(2, "AB"), 2);
  const struct {
    FileService service;
    const char* why;
  } kCases[] = {{FileService::kSeek, "seek of the flush fails"},
                {FileService::kWrite, "write of the flush fails"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // Each plan covers only the next call of that service, so it is set again before each of the
    // three operations.
    files_.Fail(ErrorOn(c.service, kErrWriteFault));
    EXPECT_EQ(file_.Seek(30), kErrWriteFault);
    files_.Fail(ErrorOn(c.service, kErrWriteFault));
    std::string out(4, '\0');
    // A read of 4 at cursor 4 needs a load, and the load needs the dirty window flushed first.
    EXPECT_EQ(file_.Read(out.data(), 4), -1) << "load needs the flush";
    files_.Fail(ErrorOn(c.service, kErrWriteFault));
    // From cursor 2 the 16 bytes would need 18 of a 16-byte buffer, so this write also has to
    // flush first and fails with it.
    EXPECT_EQ(file_.Write("0123456789abcdef", 16), -1);
    EXPECT_EQ(file_.error(), kErrWriteFault);
    // After every failure the window is still at 2 with "AB" dirty, so the final Flush can write
    // it out.
    EXPECT_EQ(file_.window_pos(), 2u);
    EXPECT_EQ(Window(), "AB");
    EXPECT_TRUE(file_.dirty());
  }
  ASSERT_EQ(file_.Flush(), 0);
  EXPECT_EQ(OnDisk().substr(0, 5), "01AB4");
}

// --- Failed loads. ------------------------------------------------------

TEST_F(BufferedFileTest, BytesOfAFailedLoadAreNeverServed) {
  Open(Pattern(40), 16);
  ASSERT_EQ(ReadAt(0, 4), "0123");
  const struct {
    FaultPlan plan;
    const char* why;
  } kCases[] = {{ShortOn(FileService::kRead, 10, kErrReadFault),
                 "read transfers bytes, then fails"},
                {ErrorOn(FileService::kRead, kErrReadFault), "read fails"},
                {ErrorOn(FileService::kSeek, kErrReadFault), "seek fails"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    files_.Fail(c.plan);
    // Position 20 is outside the window 0..16, so each read needs a load that the fault breaks.
    EXPECT_EQ(ReadAt(20, 4), "<failed>");
    EXPECT_EQ(file_.error(), kErrReadFault);
    // Even when 10 bytes arrived before the failure, none of them are kept as a window.
    EXPECT_EQ(file_.window_len(), 0u);
    EXPECT_TRUE(file_.stale());
    // "klmn" are offsets 20..23; the reload goes back to the host rather than using anything from
    // the failed load.
    EXPECT_EQ(CallsOf([&] { EXPECT_EQ(ReadAt(20, 4), "klmn"); }), "seek 20, read 16")
        << "the next read loads again";
    // The reload left the window at 20..36, clean, so this seek just drops it and the next case
    // loads again.
    ASSERT_EQ(file_.Seek(0), 0);  // move away for the next case
  }
}

TEST_F(BufferedFileTest, ShortLoadIsAWindowOfTheBytesRead) {
  Open(Pattern(40), 16);
  files_.Fail(ShortOn(FileService::kRead, 5));
  // The host gives 5 of the 16 bytes with no error; the window is those 5 bytes, with the mark
  // behind them.
  EXPECT_EQ(ReadAt(0, 8), "01234");
  EXPECT_EQ(file_.window_len(), 5u);
  EXPECT_EQ(file_.data()[5], BufferedFile::kEndOfFileMark);
  // Offsets 2..10 reach beyond the 5-byte window, so the load starts again at 2.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(ReadAt(2, 8), "23456789"); }), "seek 2, read 16");
}

// --- Truncate. ----------------------------------------------------------

TEST_F(BufferedFileTest, TruncateAtZeroEmptiesFileAndWindow) {
  Open(Pattern(40), 16);
  ASSERT_EQ(ReadAt(8, 4), "89ab");
  // The cut is a seek to the offset, a zero-byte write, then the truncate call.
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Truncate(0), 0); }),
            "seek 0, write 0, truncate");
  EXPECT_EQ(OnDisk(), "");
  EXPECT_EQ(file_.window_pos(), 0u);
  EXPECT_EQ(file_.window_len(), 0u);
  // The old window at 8 is dropped; an empty stale window starts at 0 and a read finds no bytes.
  EXPECT_TRUE(file_.stale());
  EXPECT_FALSE(file_.dirty());
  EXPECT_EQ(ReadAt(0, 4), "");
}

TEST_F(BufferedFileTest, TruncateKeepsUnwrittenBytesBelowTheOffset) {
  Open(Pattern(40), 16);
  ASSERT_EQ(WriteAt(4, "ABCDEFGH"), 8);
  EXPECT_EQ(CallsOf([&] { EXPECT_EQ(file_.Truncate(8), 0); }),
            "seek 4, write 8, seek 8, write 0, truncate");
  EXPECT_EQ(OnDisk(), "0123ABCD");
  // Only 8 bytes come back: "EFGH", still in the old window at offsets 8..12, is not served.
  EXPECT_EQ(ReadAt(0, 16), "0123ABCD") << "the old window is not served";
}

TEST_F(BufferedFileTest, FailedTruncateIsReportedAndCutsNothing) {
  for (const FileService service :
       {FileService::kSeek, FileService::kWrite, FileService::kTruncate}) {
    SCOPED_TRACE(FileServiceName(service));
    Open(Pattern(20), 16);
    // Each of the three steps of the cut fails in turn and the error passes through unchanged.
    files_.Fail(ErrorOn(service, kErrAccessDenied));
    EXPECT_EQ(file_.Truncate(4), kErrAccessDenied);
    EXPECT_EQ(OnDisk(), Pattern(20));
    file_.Destroy();
    file_.Init();
  }
}

// --- Direct mode. -------------------------------------------------------

TEST_F(BufferedFileTest, DirectModeCallsTheHostEveryTime) {
  Open(Pattern(20), 16, /*buffered=*/false);
  EXPECT_EQ(CallsOf([&] {
              EXPECT_EQ(ReadAt(4, 3), "456");
              EXPECT_EQ(ReadAt(18, 5), "ij");
              EXPECT_EQ(WriteAt(1, "AB"), 2);
            }),
            "seek 4, read 3, seek 18, read 5, seek 1, write 2");
  EXPECT_EQ(OnDisk(), "0AB3456789abcdefghij");
}

TEST_F(BufferedFileTest, DirectModePassesHostFailuresAndShortCounts) {
  Open(Pattern(20), 16, /*buffered=*/false);
  files_.Fail(ErrorOn(FileService::kRead, kErrReadFault));
  EXPECT_EQ(ReadAt(0, 4), "<failed>");
  EXPECT_EQ(file_.error(), kErrReadFault);
  files_.Fail(ErrorOn(FileService::kWrite, kErrDiskFull));
  EXPECT_EQ(WriteAt(0, "AB"), -1);
  EXPECT_EQ(file_.error(), kErrDiskFull);
  files_.Fail(ShortOn(FileService::kWrite, 1));
  // "A" at offset 0 reaches the disk and offset 1 keeps its '1'.
  EXPECT_EQ(WriteAt(0, "AB"), 1) << "a short count is returned unchanged";
  EXPECT_EQ(OnDisk().substr(0, 3), "A12");
}

// --- SetBuffer. ---------------------------------------------------------

TEST_F(BufferedFileTest, LargerCallerBufferTakesTheDirtyWindow) {
  Open(Pattern(20), 8);
  ASSERT_EQ(WriteAt(2, "ABCD"), 4);
  std::vector<uint8_t> memory(32);
  EXPECT_EQ(CallsOf([&] {
              EXPECT_EQ(
                  file_.SetBuffer(BufferedFile::kBufferingUnchanged, memory.data(), 32),
                  memory.data());
            }),
            "");
  EXPECT_EQ(file_.capacity(), 32u);
  EXPECT_FALSE(file_.owns_data());
  EXPECT_TRUE(file_.dirty());
  EXPECT_EQ(Window(), "ABCD");
  // The cursor is at 6 of 32, so 26 bytes fill the buffer exactly; only the first 26 characters of
  // the literal are written.
  EXPECT_EQ(file_.Write("0123456789abcdefghijklmnopqrstuv", 26), 26)
      << "the larger buffer takes a write the old one could not";
  ASSERT_EQ(file_.Flush(), 0);
  // "01" + "ABCD" + 26 bytes makes the file 32 bytes long, 12 more than before.
  EXPECT_EQ(OnDisk(), "01ABCD0123456789abcdefghijklmnop");
}

TEST_F(BufferedFileTest, SmallerBufferIsPrecededByAFlush) {
  Open(Pattern(20), 16);
  ASSERT_EQ(WriteAt(2, "ABCDEFGHIJ"), 10);
  std::vector<uint8_t> memory(4);
  EXPECT_EQ(CallsOf([&] {
              file_.SetBuffer(BufferedFile::kBufferingUnchanged, memory.data(), 4);
            }),
            "seek 2, write 10");
  EXPECT_EQ(file_.capacity(), 4u);
  EXPECT_EQ(file_.window_len(), 0u);
  EXPECT_FALSE(file_.dirty());
  EXPECT_EQ(OnDisk(), "01ABCDEFGHIJcdefghij");
}

TEST_F(BufferedFileTest, SmallerBufferWhoseFlushFailsIsNotTaken) {
  Open(Pattern(20), 16);
  ASSERT_EQ(WriteAt(2, "ABCDEFGHIJ"), 10);
  uint8_t* const old = file_.data();
  files_.Fail(ErrorOn(FileService::kWrite, kErrDiskFull));
  // The failed flush keeps the old buffer, which SetBuffer returns in place of the new one.
  EXPECT_EQ(file_.SetBuffer(BufferedFile::kBufferingUnchanged, nullptr, 4), old);
  EXPECT_EQ(file_.error(), kErrDiskFull);
  EXPECT_EQ(file_.capacity(), 16u);
  EXPECT_EQ(Window(), "ABCDEFGHIJ");
  EXPECT_TRUE(file_.dirty());
  ASSERT_EQ(file_.Flush(), 0);
  EXPECT_EQ(OnDisk(), "01ABCDEFGHIJcdefghij");
}

TEST_F(BufferedFileTest, NoMemoryAndSizeZeroDropsBufferAndBuffering) {
  for (const uint32_t buffering :
       {BufferedFile::kBufferingOn, BufferedFile::kBufferingOff,
        BufferedFile::kBufferingUnchanged}) {
    SCOPED_TRACE("switch " + std::to_string(buffering));
    const int64_t blocks_before = OutstandingBlocks();
    Open(Pattern(20), 16);
    ASSERT_EQ(WriteAt(2, "AB"), 2);
    // Size 0 with no memory gives the same result for all three switch values: flush, free the
    // owned buffer, go unbuffered.
    EXPECT_EQ(file_.SetBuffer(buffering, nullptr, 0), nullptr);
    EXPECT_EQ(file_.error(), 0);
    EXPECT_FALSE(file_.buffered());
    EXPECT_FALSE(file_.owns_data());
    EXPECT_EQ(file_.capacity(), 0u);
    // The block count is taken before Open, so an equal count afterwards means the buffer
    // allocated in Open was freed.
    EXPECT_EQ(OutstandingBlocks(), blocks_before) << "the buffer was freed";
    EXPECT_EQ(OnDisk().substr(0, 5), "01AB4") << "the window was written";
    EXPECT_EQ(ReadAt(2, 3), "AB4");
    file_.Destroy();  // LSan sees whether the buffer was freed
    file_.Init();
  }
}

TEST_F(BufferedFileTest, BufferThatCannotBeAllocatedKeepsTheOldOne) {
  for (const uint32_t size : {32u, 4u}) {
    SCOPED_TRACE("new size " + std::to_string(size));
    Open(Pattern(20), 8);
    ASSERT_EQ(WriteAt(2, "ABCD"), 4);
    uint8_t* const old = file_.data();
    // Only the next allocation fails; later allocations succeed again.
    FailAllocation(/*nth=*/1, /*persist=*/false);
    EXPECT_EQ(CallsOf([&] {
                EXPECT_EQ(
                    file_.SetBuffer(BufferedFile::kBufferingUnchanged, nullptr, size),
                    old);
              }),
              "");
    ClearAllocationFault();
    EXPECT_EQ(file_.error(), kErrNotEnoughMemory);
    EXPECT_EQ(file_.capacity(), 8u);
    EXPECT_TRUE(file_.owns_data());
    EXPECT_TRUE(file_.dirty());
    EXPECT_EQ(file_.window_pos(), 2u);
    EXPECT_EQ(file_.cursor(), 4u);
    EXPECT_EQ(Window(), "ABCD");
    // Cursor 4 plus 2 bytes fits the old capacity of 8, so the write stays buffered.
    EXPECT_EQ(file_.Write("EF", 2), 2) << "the old buffer is still in use";
    ASSERT_EQ(file_.Flush(), 0);
    EXPECT_EQ(OnDisk(), "01ABCDEF89abcdefghij");
    file_.Destroy();
    file_.Init();
  }
}

TEST_F(BufferedFileTest, WriteAfterAFlushDoesNotWriteBackDroppedBytes) {
  Open(Pattern(20), 8);
  ASSERT_EQ(WriteAt(2, "ABCDEF"), 6);
  // The 6 dirty bytes do not fit 4, so they are written here and the window becomes empty at 8.
  file_.SetBuffer(BufferedFile::kBufferingUnchanged, nullptr, 4);  // flushes
  file_.SetBuffer(BufferedFile::kBufferingUnchanged, nullptr, 16);
  ASSERT_EQ(file_.error(), 0);
  EXPECT_EQ(CallsOf([&] {
              EXPECT_EQ(file_.Write("GH", 2), 2) << "continues at 8";
              EXPECT_EQ(file_.Flush(), 0);
            }),
            "seek 8, write 2")
      << "only the new bytes are written; the grown buffer never held the "
         "flushed ones";
  EXPECT_EQ(OnDisk(), "01ABCDEFGHabcdefghij");
}

TEST_F(BufferedFileTest, SwitchingOffWritesTheWindowAndKeepsThePosition) {
  Open(Pattern(20), 16);
  ASSERT_EQ(WriteAt(2, "ABCD"), 4);
  EXPECT_EQ(CallsOf([&] {
              file_.SetBuffer(BufferedFile::kBufferingOff, file_.data(),
                              file_.capacity());
            }),
            "seek 2, write 4, seek 6");
  EXPECT_FALSE(file_.buffered());
  EXPECT_TRUE(file_.owns_data()) << "the same buffer keeps its owner";
  EXPECT_EQ(file_.Write("xy", 2), 2) << "continues behind the buffered bytes";
  EXPECT_EQ(OnDisk(), "01ABCDxy89abcdefghij");
}

TEST_F(BufferedFileTest, DirectBytesAreNeitherOverwrittenNorHidden) {
  Open(Pattern(20), 16);
  ASSERT_EQ(ReadAt(0, 4), "0123");
  // The clean window 0..16 stays in the buffer while direct writes bypass it.
  file_.SetBuffer(BufferedFile::kBufferingOff, file_.data(), 16);
  ASSERT_EQ(WriteAt(2, "ZZ"), 2);
  EXPECT_EQ(
      CallsOf([&] { file_.SetBuffer(BufferedFile::kBufferingOn, file_.data(), 16); }),
      "getpos");
  EXPECT_EQ(file_.window_pos(), 4u) << "the window starts at the host position";
  EXPECT_TRUE(file_.stale());
  EXPECT_EQ(ReadAt(0, 6), "01ZZ45");
  ASSERT_EQ(file_.Flush(), 0);
  EXPECT_EQ(OnDisk(), "01ZZ456789abcdefghij");
}

TEST_F(BufferedFileTest, SwitchOffWhoseFlushFailsStaysBuffered) {
  Open(Pattern(20), 16);
  ASSERT_EQ(WriteAt(2, "AB"), 2);
  files_.Fail(ErrorOn(FileService::kWrite, kErrDiskFull));
  // The flush fails, so buffering stays on with the window dirty.
  file_.SetBuffer(BufferedFile::kBufferingOff, file_.data(), 16);
  EXPECT_EQ(file_.error(), kErrDiskFull);
  EXPECT_TRUE(file_.buffered());
  EXPECT_TRUE(file_.dirty());
  file_.SetBuffer(BufferedFile::kBufferingOff, file_.data(), 16);
  // The retry succeeds and error() goes back to 0.
  EXPECT_EQ(file_.error(), 0);
  EXPECT_FALSE(file_.buffered());
  EXPECT_EQ(OnDisk().substr(0, 5), "01AB4");
}

TEST_F(BufferedFileTest, SwitchAloneWithTheSameBufferKeepsItsWindow) {
  Open(Pattern(20), 16);
  ASSERT_EQ(WriteAt(2, "AB"), 2);
  // Same memory, same capacity and buffering already on: nothing is flushed or reloaded.
  EXPECT_EQ(
      CallsOf([&] { file_.SetBuffer(BufferedFile::kBufferingOn, file_.data(), 16); }),
      "");
  EXPECT_TRUE(file_.dirty());
  EXPECT_EQ(Window(), "AB");
}

TEST_F(BufferedFileTest, BufferBeforeTheFileIsOpen) {
  // With no file open the buffer is allocated and buffering set without any host call; the later
  // Open uses them.
  file_.SetBuffer(BufferedFile::kBufferingOn, nullptr, 16);
  EXPECT_EQ(file_.error(), 0);
  EXPECT_TRUE(file_.buffered());
  EXPECT_TRUE(file_.owns_data());
  EXPECT_TRUE(files_.Calls().empty());
  files_.Put(kName, Pattern(20));
  ASSERT_EQ(file_.Open(kName, kMode), 0);
  EXPECT_EQ(ReadAt(3, 2), "34");
}

}  // namespace

}  // namespace q9dos
