/*
 * Tests a counter that, while it lives, sits in front of the file services in force, tallies every
 * call per service and hands each call on unchanged to the table it wrapped. Counters nest: each
 * one counts every call made after its own construction, including calls that an inner counter
 * also sees. When a counter's scope ends, the wrapped table is back in force.
 */
#include "runtime/testing/file_service_counter.h"

#include <gtest/gtest.h>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/testing/memory_files.h"

namespace q9dos {

namespace {

// Opens A.DAT, reads 4 bytes twice and closes it: 1 open, 2 reads, 1 close.
void OpenReadTwiceClose() {
  uint32_t handle = 0;
  ASSERT_EQ(__OsOpenFile("A.DAT", &handle, kAccessRead), 0);
  char buf[4];
  uint32_t got = 0;
  EXPECT_EQ(__OsReadFile(handle, 4, buf, &got), 0);
  EXPECT_EQ(__OsReadFile(handle, 4, buf, &got), 0);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(__OsCloseFile(handle), 0);
}

TEST(FileServiceCounter, CountsEachServiceAndPassesCallsOnUnchanged) {
  MemoryFiles files;
  files.Put("A.DAT", "0123456789");
  ScopedFileServices use(files);
  {
    FileServiceCounter counter;
    OpenReadTwiceClose();
    // A remove of a missing file is counted even though it fails, and its error comes back
    // unchanged from the wrapped table.
    EXPECT_EQ(__OsDeleteFile("MISSING.DAT"), kErrFileNotFound);  // passed on
    EXPECT_EQ(counter.Count(FileService::kOpen), 1u);
    EXPECT_EQ(counter.Count(FileService::kRead), 2u);
    EXPECT_EQ(counter.Count(FileService::kClose), 1u);
    EXPECT_EQ(counter.Count(FileService::kRemove), 1u);
    EXPECT_EQ(counter.Count(FileService::kWrite), 0u);
    EXPECT_EQ(counter.Total(), 5u);
    // The in-memory store also logged both reads, so the counter forwarded them rather than
    // swallowing them.
    EXPECT_EQ(files.Count(FileService::kRead), 2);
    // Reset only clears the tallies; the counter stays in force until its scope ends.
    counter.Reset();
    EXPECT_EQ(counter.Total(), 0u);
  }
  // The wrapped table is in force again and no longer counted.
  EXPECT_EQ(CurrentFileServices(), files.Services());
}

TEST(FileServiceCounter, NestedCountersCountFromTheirOwnStart) {
  MemoryFiles files;
  files.Put("A.DAT", "0123456789");
  ScopedFileServices use(files);
  FileServiceCounter outer;
  OpenReadTwiceClose();
  {
    FileServiceCounter inner;
    OpenReadTwiceClose();
    EXPECT_EQ(inner.Total(), 4u);
  }
  OpenReadTwiceClose();
  // Three runs of four calls each make 12: the inner counter's four calls also reach the outer
  // one.
  EXPECT_EQ(outer.Total(), 12u);
  EXPECT_EQ(files.Count(FileService::kOpen), 3);
}

}  // namespace

}  // namespace q9dos
