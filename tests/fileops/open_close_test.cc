// Opening, closing, flushing and naming files through DOS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/base/scratch_buffer.h"
#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/bookkeeping_log.h"
#include "runtime/testing/memory_files.h"
#include "runtime/testing/string_stack_watch.h"
#include "tests/fileops/fileops_fixture.h"

namespace q9dos {

namespace {

using Kind = BookkeepingEvent::Kind;

// Scans the whole log, so only events since the last ClearBookkeepingLog count; the close tests
// clear the log right before each close they check.
bool Logged(Kind kind) {
  for (const auto& event : BookkeepingLog()) {
    if (event.kind == kind) return true;
  }
  return false;
}

// SetUp and TearDown come from ClearsAllocationFaults, so each test starts with the host reset and
// ends with any allocation fault cleared.
class OpenCloseTest : public ClearsAllocationFaults {};

// Each row is an open mode, a record length and what the open must set up. With 100-byte records,
// the 0x4x modes get an unbuffered 512-byte window and the shared bit. The 0x1x, 0x2x and 0x3x
// modes get a buffered 1024-byte window. Modes 0x40, 0x20 and 0x30 get read-only and no write
// access. A 600-byte record in mode 0x42 gets 1200 bytes.
TEST_F(OpenCloseTest, ModeAndRecordLengthChooseBufferAndFlags) {
  TempFolder folder;
  // 700 bytes gives the cached file size checked below a known value that is not zero.
  folder.Put("t.dat", std::string(700, 'x'));
  const struct {
    uint32_t mode, record_len, buffer_size;
    bool buffered, shared, read_only, write_access;
  } kCases[] = {
      {0x42, 100, 512, false, true, false, true},
      {0x12, 100, 1024, true, false, false, true},
      {0x22, 100, 1024, true, false, false, true},
      {0x20, 100, 1024, true, false, true, false},
      {0x40, 100, 512, false, true, true, false},
      {0x30, 100, 1024, true, false, true, false},
      {0x42, 600, 1200, false, true, false, true},
      {0x12, 512, 1024, true, false, false, true},
      {0x42, 512, 1024, false, true, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << "mode 0x" << c.mode << std::dec
                                    << ", record " << c.record_len);
    // Each case opens and closes its own declaration, so no case sees another's window or flags.
    HostFile file(&DOS, Declaration(folder.Path("t.dat"), c.record_len));
    ASSERT_EQ(file.Call(OP_OPEN, {c.mode}).Message(), "");
    const Drv_FCB* fcb = file.Fcb();
    const BufferedFile* buffered = BufferedFileOf(file);
    ASSERT_NE(buffered, nullptr);
    EXPECT_EQ(Field(fcb->buffer_size), c.buffer_size);
    EXPECT_EQ(buffered->capacity(), c.buffer_size);
    // The BufferedFile works in the block's own buffer rather than storage of its own.
    EXPECT_EQ(buffered->data(), Field(fcb->buffer));
    EXPECT_FALSE(buffered->owns_data());
    EXPECT_EQ(buffered->buffered(), c.buffered);
    const uint8_t io = fcb->io_flags;
    EXPECT_EQ((io & kIoQuickScan) != 0, c.buffered);
    EXPECT_EQ((io & kIoShared) != 0, c.shared);
    EXPECT_EQ((io & kIoReadOnly) != 0, c.read_only);
    EXPECT_EQ((fcb->status & kStatusBufferedMode) != 0, c.buffered);
    EXPECT_EQ((fcb->status & kStatusWriteAccess) != 0, c.write_access);
    EXPECT_EQ(Field(fcb->open_mode), static_cast<int32_t>(c.mode));
    EXPECT_EQ(Field(fcb->file_size), 700u);
    // The block holds the full name the driver makes, not the declared path.
    EXPECT_STREQ(fcb->name, FullName(folder.Path("t.dat")).c_str());
    EXPECT_EQ(Field(fcb->oem_buffer), nullptr);
    ASSERT_EQ(file.Call(OP_CLOSE).Message(), "");
    // After the close the window and buffer are gone, but the block itself stays, so Fcb() can
    // still be read.
    EXPECT_EQ(BufferedFileOf(file), nullptr);
    EXPECT_EQ(Field(file.Fcb()->buffer), nullptr);
  }
}

TEST_F(OpenCloseTest, ShareOpensLikeOpen) {
  TempFolder folder;
  folder.Put("t.dat", "abc");
  HostFile file(&DOS, Declaration(folder.Path("t.dat"), 1));
  // OP_SHARE takes the same mode byte as OP_OPEN and leaves the file open and shared.
  ASSERT_EQ(file.Call(OP_SHARE, {0x42}).Message(), "");
  EXPECT_NE(Field(file.Fcb()->io_flags) & kIoShared, 0);
  EXPECT_EQ(Field(file.Fcb()->status) & kStatusOpen, kStatusOpen);
}

// Two declarations of one file in one process contend as two processes
// would (tests/fileops/share_processes_test.cc starts a second process for
// the real thing).
TEST_F(OpenCloseTest, SharingBetweenTwoDeclarations) {
  TempFolder folder;
  folder.Put("t.dat", "abc");
  HostFile first(&DOS, Declaration(folder.Path("t.dat"), 1));
  HostFile second(&DOS, Declaration(folder.Path("t.dat"), 1));
  // Mode 0x12 is held by the first declaration, so the second's shared read/write open conflicts
  // with it.
  ASSERT_EQ(first.Call(OP_OPEN, {0x12}).Message(), "");
  EXPECT_EQ(second.Call(OP_SHARE, {0x42}).error, kErrSharingViolation);
  // The refused share drops the second block instead of keeping a half-open one.
  EXPECT_EQ(second.Fcb(), nullptr);
  ASSERT_EQ(first.Call(OP_CLOSE).Message(), "");
  EXPECT_EQ(second.Call(OP_SHARE, {0x42}).Message(), "");
}

// Every way an open can fail drops the block and leaves nothing behind.
TEST_F(OpenCloseTest, FailedOpensDropTheBlock) {
  // In-memory files count open handles, so a leaked handle shows up as a non-zero OpenHandles().
  MemoryFiles files;
  ScopedFileServices use(files);
  const struct {
    const char* name;
    int error;
  } kCases[] = {
      {"", kErrNoFileName},
      {"missing.dat", kErrFileNotFound},
      {"  ", kErrInvalidName},  // refused by the name service
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DeclFixture file;
    file.SetName(c.name);
    // The host is reset after the name is set and before the open, so the error and the log
    // checked below come from the open.
    DeclFixture::ResetHost();
    file.Call(OP_OPEN, {0x42});
    EXPECT_EQ(DeclFixture::Error(), c.error);
    EXPECT_EQ(file.fcb(), nullptr);
    EXPECT_EQ(files.OpenHandles(), 0);
    ASSERT_FALSE(BookkeepingLog().empty());
    EXPECT_EQ(BookkeepingLog().back().kind, Kind::kDeactivate)
        << "the host hears of the destruction last";
  }
}

// A length the host cannot tell fails the open: the cached size is where
// appends land, so it must not pass for an empty file.
TEST_F(OpenCloseTest, FailedLengthQueryFailsTheOpen) {
  MemoryFiles files;
  ScopedFileServices use(files);
  // The file is stored under the full name, because that is the name the driver asks the services
  // for.
  const std::string name = FullName("len.dat");
  files.Put(name, "0123456789");
  // Countdown 1 without persist fails only the first length query, which is the one this open
  // makes.
  files.Fail(FaultPlan(FileService::kGetLen, /*countdown=*/1,
                       /*persist=*/false, kErrReadFault));
  DeclFixture file;
  file.SetName(name);
  DeclFixture::ResetHost();
  file.Call(OP_OPEN, {0x12});
  EXPECT_EQ(DeclFixture::Error(), kErrReadFault);
  EXPECT_EQ(file.fcb(), nullptr);
  EXPECT_EQ(files.OpenHandles(), 0);
  // The failed open leaves the file's bytes as they were.
  EXPECT_EQ(files.Get(name).value_or(""), "0123456789");
}

// Each allocation of an open, failed in turn, fails the open with 8 and
// leaves no block, no handle and no memory behind.
TEST_F(OpenCloseTest, OpenFailsCleanlyWithoutMemory) {
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(FullName("sweep.dat"), "0123456789");
  HostFile file(&DOS, Declaration("sweep.dat", 100, "/QUICKSCAN=OFF", kDeclOem));
  int failures = 0;
  // The nth allocation of the open fails, with n rising from 1. If the open makes five
  // allocations, n of 1 to 5 each fail it, and n of 6 fires no fault, so the open succeeds and the
  // loop ends with five failures.
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    // The scratch buffer is released before the count is taken, so it is never counted as a leak
    // of the open.
    ReleaseScratchBuffer();
    const int64_t before = OutstandingBlocks();
    file.Call(OP_NOOP_92);
    // The host keeps the block, so the open's own allocations are counted.
    file.Fcb()->status |= kStatusMarked;
    const uint64_t fired = AllocationFaultsFired();
    FailAllocation(n, /*persist=*/false);
    const CallResult result = file.Call(OP_OPEN, {0x12});
    ClearAllocationFault();
    // No fault fired, so the open needed fewer than n allocations and must have succeeded.
    if (AllocationFaultsFired() == fired) {
      ASSERT_EQ(result.Message(), "");
      break;
    }
    ++failures;
    EXPECT_EQ(result.error, kErrNotEnoughMemory);
    EXPECT_EQ(file.Fcb(), nullptr);
    EXPECT_EQ(files.OpenHandles(), 0);
    ReleaseScratchBuffer();
    // Back at the count taken before the open: the failed open freed everything it had allocated.
    EXPECT_EQ(OutstandingBlocks(), before);
    // A guard, so an open that never stops allocating cannot loop forever.
    if (n > 50) FAIL() << "the open never ran out of allocations";
  }
  EXPECT_GE(failures, 5) << "name, BufferedFile, oem_buffer, buffer, options";
  // The kDeclOem attribute is what makes the open allocate the OEM buffer, and the /QUICKSCAN=OFF
  // option is why the window is unbuffered.
  EXPECT_NE(Field(file.Fcb()->oem_buffer), nullptr);
  EXPECT_FALSE(BufferedFileOf(file)->buffered()) << "options applied";
}

// A block that the host kept in use although its file is open (a host that
// lost track of the open) is refused, and its file keeps working.
TEST_F(OpenCloseTest, OpenOfAnOpenFileIsRefusedAndLeaksNothing) {
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(FullName("a.dat"), "0123456789");
  HostFile file(&DOS, Declaration("a.dat", 4));
  ASSERT_EQ(file.Call(OP_OPEN, {0x12}).Message(), "");
  WriteThroughWindow(file, 0, "abc");
  BufferedFile* open_file = BufferedFileOf(file);
  // The block is left marked in use with its open bit cleared, while its window and handle stay
  // live.
  file.Fcb()->status = (file.Fcb()->status & ~kStatusOpen) | kStatusMarked;
  const int64_t blocks = OutstandingBlocks();

  EXPECT_EQ(file.Call(OP_OPEN, {0x42}).error, kErrFileAlreadyOpen);

  ASSERT_NE(file.Fcb(), nullptr) << "the block stays";
  EXPECT_EQ(BufferedFileOf(file), open_file);
  EXPECT_TRUE(open_file->dirty());
  EXPECT_EQ(files.OpenHandles(), 1);
  // The block count is unchanged, so the refused open allocated nothing.
  EXPECT_EQ(OutstandingBlocks(), blocks);
  // The open bit is restored so the close writes out the pending "abc" over bytes 0 to 2, giving
  // "abc3456789".
  file.Fcb()->status |= kStatusOpen;
  ASSERT_EQ(file.Call(OP_CLOSE).Message(), "");
  EXPECT_EQ(files.Get(FullName("a.dat")), "abc3456789");
}

// An open on a block the host kept since an earlier open decides the
// shared and read-only bits afresh, and replaces what an option made.
TEST_F(OpenCloseTest, OpenOfAKeptBlockStartsAfresh) {
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(FullName("a.dat"), "0123456789");
  HostFile file(&DOS, Declaration("a.dat", 4));
  ASSERT_EQ(file.Call(OP_OPEN, {0x40}).Message(), "");
  // Mode 0x40 sets both shared and read-only, and the later open must clear them.
  ASSERT_EQ(file.Fcb()->io_flags & (kIoShared | kIoReadOnly), kIoShared | kIoReadOnly);
  ASSERT_EQ(file.Call(OP_POSITION).Message(), "");  // uses the scratch buffer
  ASSERT_NE(ScratchBufferCapacity(), 0u);
  ASSERT_EQ(file.Call(OP_CLOSE).Message(), "");
  EXPECT_EQ(ScratchBufferCapacity(), 0u) << "a close releases the scratch buffer";
  file.Fcb()->status |= kStatusMarked;
  // The option makes a BufferedFile on a closed block; the following open must replace it.
  ASSERT_EQ(file.Call(OP_SEND, {}, {"FILEBUFFERS=4"}).text, "512");
  ASSERT_NE(BufferedFileOf(file), nullptr) << "made by the option";

  ASSERT_EQ(file.Call(OP_OPEN, {0x12}).Message(), "");
  const uint8_t io = file.Fcb()->io_flags;
  EXPECT_EQ(io & (kIoShared | kIoReadOnly), 0);
  EXPECT_NE(io & kIoQuickScan, 0);
  // The window size is 1024, the size chosen for mode 0x12, whatever the option set before.
  EXPECT_EQ(Field(file.Fcb()->buffer_size), 1024u);
  ASSERT_EQ(file.Call(OP_CLOSE).Message(), "");
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST_F(OpenCloseTest, FlushReportsFailuresAndWritesLater) {
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(FullName("a.dat"), "0123456789");
  HostFile file(&DOS, Declaration("a.dat", 4));
  ASSERT_EQ(file.Call(OP_OPEN, {0x12}).Message(), "");
  // The two bytes at offset 2 sit in the buffered window until a flush writes them.
  WriteThroughWindow(file, 2, "xy");

  files.Fail({FileService::kWrite, 1, false, kErrDiskFull});
  // The write fails once, so nothing reaches the file and the window stays dirty for a later
  // flush.
  EXPECT_EQ(file.Call(OP_FLUSH).error, kErrDiskFull);
  EXPECT_TRUE(BufferedFileOf(file)->dirty());
  EXPECT_EQ(files.Get(FullName("a.dat")), "0123456789");

  files.Fail({FileService::kCommit, 1, false, kErrWriteFault});
  EXPECT_EQ(file.Call(OP_FLUSH).error, kErrWriteFault);
  // This time the write succeeds and the commit fails: the bytes are in the file, but the flush
  // still reports the commit's error.
  EXPECT_EQ(files.Get(FullName("a.dat")), "01xy456789") << "written, not committed";

  // With both services working again, the flush reports no error.
  EXPECT_EQ(file.Call(OP_FLUSH).error, 0);
}

// A close whose window cannot be written keeps the file open, so the
// program can try again; the bytes are written by the retry.
TEST_F(OpenCloseTest, FailedCloseKeepsTheFileOpen) {
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(FullName("a.dat"), "0123456789");
  HostFile file(&DOS, Declaration("a.dat", 4));
  ASSERT_EQ(file.Call(OP_OPEN, {0x12}).Message(), "");
  // Three bytes at offset 8 of a 10-byte file end at 11, so the retry below grows the file by one
  // byte.
  WriteThroughWindow(file, 8, "xyz");
  const uint8_t* buffer = file.Fcb()->buffer;

  files.Fail({FileService::kWrite, 1, false, kErrDiskFull});
  ClearBookkeepingLog();
  // A close that cannot write its window returns the error before the host is told of any close or
  // deactivation.
  EXPECT_EQ(file.Call(OP_CLOSE).error, kErrDiskFull);
  EXPECT_FALSE(Logged(Kind::kThreadedClose));
  EXPECT_FALSE(Logged(Kind::kDeactivate));
  EXPECT_NE(Field(file.Fcb()->status) & kStatusOpen, 0u);
  ASSERT_NE(BufferedFileOf(file), nullptr);
  EXPECT_TRUE(BufferedFileOf(file)->dirty());
  // The buffer pointer is unchanged, so the pending bytes are still where the retry will find
  // them.
  EXPECT_EQ(Field(file.Fcb()->buffer), buffer);
  EXPECT_EQ(files.OpenHandles(), 1);

  ClearBookkeepingLog();
  EXPECT_EQ(file.Call(OP_CLOSE).error, 0);
  EXPECT_EQ(files.Get(FullName("a.dat")), "01234567xyz");
  EXPECT_EQ(files.OpenHandles(), 0);
  EXPECT_EQ(Field(file.Fcb()->status) & kStatusOpen, 0u);
  EXPECT_TRUE(Logged(Kind::kThreadedClose));
  EXPECT_TRUE(Logged(Kind::kDeactivate));
}

// A close that the host gives up on (it drops the block) releases the
// handle and every buffer.
TEST_F(OpenCloseTest, DroppedBlockReleasesAnUnclosedFile) {
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(FullName("a.dat"), "0123456789");
  ReleaseScratchBuffer();
  const int64_t before = OutstandingBlocks();
  {
    HostFile file(&DOS, Declaration("a.dat", 4, "", kDeclOem));
    ASSERT_EQ(file.Call(OP_OPEN, {0x12}).Message(), "");
    WriteThroughWindow(file, 0, "ab");
    // The failure persists, so no close of the block can write "ab". The block is then dropped at
    // the end of the scope.
    files.Fail({FileService::kWrite, 1, /*persist=*/true, kErrDiskFull});
  }
  EXPECT_EQ(files.OpenHandles(), 0);
  // The scratch buffer is released before both counts, so only memory of the file itself is
  // compared.
  ReleaseScratchBuffer();
  EXPECT_EQ(OutstandingBlocks(), before);
}

TEST_F(OpenCloseTest, CloseWithoutFileStillTellsTheHost) {
  DeclFixture file;
  // The block was never opened; the close still returns 0 and keeps the block.
  file.Call(OP_CLOSE);
  EXPECT_EQ(DeclFixture::Error(), 0);
  ASSERT_NE(file.fcb(), nullptr);
  std::vector<Kind> tail;
  for (const auto& event : BookkeepingLog()) tail.push_back(event.kind);
  ASSERT_GE(tail.size(), 3u);
  // The last three events must be a threaded close, a deactivation and a state update, in that
  // order.
  EXPECT_EQ(tail[tail.size() - 3], Kind::kThreadedClose);
  EXPECT_EQ(tail[tail.size() - 2], Kind::kDeactivate);
  EXPECT_EQ(tail.back(), Kind::kUpdateState);
}

// OP_NAME answers the declared name, as declared, while the file is not
// open, and the full name while it is.
TEST_F(OpenCloseTest, NameInEachLengthConvention) {
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(FullName("name.dat"), "");
  // The same name in three forms: zero-terminated, length-prefixed with a length byte of 8, and an
  // explicit length of 8 that leaves the trailing "XYZ" out.
  const struct {
    std::string text;
    int32_t length;
  } kCases[] = {
      {"name.dat", kTextZeroTerminated},
      {"\x08name.dat", kTextLengthPrefixed},
      {"name.datXYZ", 8},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    DeclFixture file;
    file.SetName(c.text, c.length);
    file.Call(OP_NAME);
    EXPECT_EQ(PopStringResult(), "name.dat");
    file.Call(OP_OPEN, {0x40});
    ASSERT_EQ(DeclFixture::Error(), 0);
    file.Call(OP_NAME);
    EXPECT_EQ(PopStringResult(), FullName("name.dat"));
    file.Call(OP_CLOSE);
    file.Call(OP_NAME);
    EXPECT_EQ(PopStringResult(), "name.dat");
  }
}

TEST_F(OpenCloseTest, NameOfUnusualDeclarations) {
  DeclFixture file;
  const std::string long_name(200, 'n');
  // A length byte of 200 must be read as 200, not as a negative char, for all 200 letters to come
  // back.
  file.SetName(std::string(1, static_cast<char>(200)) + long_name, kTextLengthPrefixed);
  file.Call(OP_NAME);
  EXPECT_EQ(PopStringResult(), long_name) << "the length byte is unsigned";

  // With a length of -5 the answer is one empty string on the string stack and no error.
  file.SetName("name.dat", -5);
  file.Call(OP_NAME);
  EXPECT_EQ(StringStackDepth(), 1u);
  EXPECT_EQ(PopStringResult(), "") << "a length that means nothing";
  EXPECT_EQ(DeclFixture::Error(), 0);
}

}  // namespace

}  // namespace q9dos
