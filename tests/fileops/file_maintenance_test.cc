// CREATE, REMOVE, EMPTY, COPY and RENAME through DOS.
#include <gtest/gtest.h>

#include <string>

#include "driver/frame/call.h"
#include "driver/frame/operation_table.h"
#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/memory_files.h"
#include "tests/fileops/fileops_fixture.h"

namespace q9dos {

namespace {

// Adds nothing of its own to its base.
class FileMaintenanceTest : public ClearsAllocationFaults {};

TEST_F(FileMaintenanceTest, CreateNeedsPermission) {
  MemoryFiles files;
  ScopedFileServices use(files);
  DeclFixture file;
  file.SetName("  ");  // a name the name service would refuse
  file.Call(OP_CREATE);
  // Without kDeclMayCreate the refusal comes before the name is checked and before any file call,
  // yet the block stays.
  EXPECT_EQ(DeclFixture::Error(), kErrCreateNotAllowed);
  ASSERT_NE(file.fcb(), nullptr);
  EXPECT_STREQ(file.fcb()->name, "  ") << "not even checked";
  EXPECT_TRUE(files.Calls().empty());

  file.SetAttributes(kDeclMayCreate);
  file.Call(OP_CREATE);
  // With permission the blank name now reaches the name check and fails there, still without any
  // file call.
  EXPECT_EQ(DeclFixture::Error(), kErrInvalidName);
  EXPECT_TRUE(files.Calls().empty());
}

TEST_F(FileMaintenanceTest, CreateMakesAnEmptyFileAndKeepsNoneOpen) {
  TempFolder folder;
  folder.Put("old.dat", "0123456789");
  // Both a new file and one holding ten bytes end up empty, with the block not open and no
  // BufferedFile left.
  for (const char* leaf : {"new.dat", "old.dat"}) {
    SCOPED_TRACE(leaf);
    HostFile file(&DOS, Declaration(folder.Path(leaf), 4, "", kDeclMayCreate));
    EXPECT_EQ(file.Call(OP_CREATE).Message(), "");
    EXPECT_EQ(folder.Get(leaf), "");
    EXPECT_EQ(BufferedFileOf(file), nullptr);
    EXPECT_EQ(Field(file.Fcb()->status) & kStatusOpen, 0u);
  }
}

TEST_F(FileMaintenanceTest, CreateReportsTheHostsAnswer) {
  MemoryFiles files;
  ScopedFileServices use(files);
  const struct {
    int host_error, error;
  } kCases[] = {{kErrDiskFull, kErrDiskFull}, {-7, kErrAccessDenied}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.host_error);
    HostFile file(&DOS, Declaration("c.dat", 4, "", kDeclMayCreate));
    files.Fail({FileService::kCreate, 1, false, c.host_error});
    EXPECT_EQ(file.Call(OP_CREATE).error, c.error);
    // No handle stays open after a failed create.
    EXPECT_EQ(files.OpenHandles(), 0);
  }
}

TEST_F(FileMaintenanceTest, Remove) {
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(FullName("r.dat"), "abc");
  HostFile file(&DOS, Declaration("r.dat", 4));

  // A sharing violation is reported as access denied and leaves the file in place; the next remove
  // succeeds and the one after it finds nothing.
  files.Fail({FileService::kRemove, 1, false, kErrSharingViolation});
  EXPECT_EQ(file.Call(OP_REMOVE).error, kErrAccessDenied);
  EXPECT_TRUE(files.Exists(FullName("r.dat")));

  EXPECT_EQ(file.Call(OP_REMOVE).error, 0);
  EXPECT_FALSE(files.Exists(FullName("r.dat")));
  EXPECT_EQ(file.Call(OP_REMOVE).error, kErrFileNotFound);
}

TEST_F(FileMaintenanceTest, EmptyDropsUnwrittenBytes) {
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(FullName("e.dat"), "0123456789");
  HostFile file(&DOS, Declaration("e.dat", 4));
  ASSERT_EQ(file.Call(OP_OPEN, {0x12}).Message(), "");
  WriteThroughWindow(file, 0, "abcd");
  files.ClearLog();

  EXPECT_EQ(file.Call(OP_EMPTY).Message(), "");

  for (const MemoryCall& call : files.Calls()) {
    // The dirty "abcd" in the window must be dropped: any write call must carry 0 bytes.
    EXPECT_FALSE(call.service == FileService::kWrite && call.a != 0)
        << "wrote " << call.a << " bytes";
  }
  EXPECT_EQ(files.Get(FullName("e.dat")), "");
  EXPECT_EQ(Field(file.Fcb()->file_size), 0u);
  const BufferedFile* buffered = BufferedFileOf(file);
  EXPECT_FALSE(buffered->dirty());
  EXPECT_EQ(buffered->window_len(), 0u);
  ASSERT_EQ(file.Call(OP_CLOSE).Message(), "");
  // Closing writes nothing back, so the file stays empty.
  EXPECT_EQ(files.Get(FullName("e.dat")), "");
}

TEST_F(FileMaintenanceTest, FailedEmptyKeepsSizeAndWindow) {
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(FullName("e.dat"), "0123456789");
  HostFile file(&DOS, Declaration("e.dat", 4));
  ASSERT_EQ(file.Call(OP_OPEN, {0x12}).Message(), "");
  WriteThroughWindow(file, 0, "ab");

  // When truncation fails, the size stays 10 and the window stays dirty, so close still writes
  // "ab" over the first two bytes.
  files.Fail({FileService::kTruncate, 1, false, kErrWriteFault});
  EXPECT_EQ(file.Call(OP_EMPTY).error, kErrAccessDenied);
  EXPECT_EQ(Field(file.Fcb()->file_size), 10u);
  EXPECT_TRUE(BufferedFileOf(file)->dirty());
  ASSERT_EQ(file.Call(OP_CLOSE).Message(), "");
  EXPECT_EQ(files.Get(FullName("e.dat")), "ab23456789");
}

// The host admits EMPTY only on an open file; the row itself refuses a
// block without one as well, without touching anything.
TEST_F(FileMaintenanceTest, EmptyWithoutOpenFileIsRefused) {
  MemoryFiles files;
  ScopedFileServices use(files);
  DeclFixture file;
  file.Call(OP_EMPTY);
  EXPECT_EQ(DeclFixture::Error(), kErrFileNotOpen);

  // Calls the EMPTY row directly with a block that has no open file, bypassing the host's own
  // check.
  Call call;
  call.opcode = OP_EMPTY;
  call.file = &file.decl();
  call.fcb = file.fcb();
  call.fcb->file_size = 7;
  FindOperationRow(OP_EMPTY)(call);
  EXPECT_EQ(call.error, kErrFileNotOpen);
  // The size set to 7 is left as it was, and no file service is called.
  EXPECT_EQ(Field(file.fcb()->file_size), 7u);
  EXPECT_TRUE(files.Calls().empty());
}

class CopyRenameTest : public ClearsAllocationFaults,
                       public ::testing::WithParamInterface<int32_t> {};

TEST_P(CopyRenameTest, KeepsEveryByte) {
  const int32_t opcode = GetParam();
  TempFolder folder;
  std::string bytes;
  // 70000 bytes is more than 65536, and i * 7 wraps through every byte value.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7);
  folder.Put("a.dat", bytes);
  HostFile file(&DOS, Declaration(folder.Path("a.dat"), 4));

  EXPECT_EQ(file.Call(opcode, {}, {folder.Path("b.dat")}).Message(), "");
  EXPECT_EQ(folder.Get("b.dat"), bytes);
  // A copy keeps the source, while a rename leaves it missing.
  EXPECT_EQ(folder.Get("a.dat"), opcode == OP_COPY ? bytes : "<missing>");
}

TEST_P(CopyRenameTest, Refusals) {
  const int32_t opcode = GetParam();
  TempFolder folder;
  folder.Put("a.dat", "abc");
  HostFile file(&DOS, Declaration(folder.Path("a.dat"), 4));
  // Naming the source as its own target is refused and leaves its bytes untouched.
  EXPECT_EQ(file.Call(opcode, {}, {folder.Path("a.dat")}).error, kErrAccessDenied)
      << "onto itself";
  EXPECT_EQ(folder.Get("a.dat"), "abc");

  HostFile missing(&DOS, Declaration(folder.Path("none.dat"), 4));
  // A missing source gives kErrFileNotFound and creates no target.
  EXPECT_EQ(missing.Call(opcode, {}, {folder.Path("b.dat")}).error, kErrFileNotFound);
  EXPECT_EQ(folder.Get("b.dat"), "<missing>");

  // No copy of the new name can be made: nothing happens, no error. The
  // host keeps the block, so the copy is the call's first allocation.
  file.Fcb()->status |= kStatusMarked;
  FailAllocation(1, /*persist=*/false);
  EXPECT_EQ(file.Call(opcode, {}, {folder.Path("b.dat")}).error, 0);
  ClearAllocationFault();
  EXPECT_EQ(folder.Get("b.dat"), "<missing>");
  EXPECT_EQ(folder.Get("a.dat"), "abc");
}

// The name generator gives the instances readable names, Copy and Rename, in place of index
// numbers.
INSTANTIATE_TEST_SUITE_P(CopyAndRename, CopyRenameTest,
                         ::testing::Values(OP_COPY, OP_RENAME), [](const auto& info) {
                           return info.param == OP_COPY ? "Copy" : "Rename";
                         });

}  // namespace

}  // namespace q9dos
