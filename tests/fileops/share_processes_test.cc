// The sharing part of open modes between two real processes: a second
// process's open that conflicts with the first's fails with 32. POSIX only
// (Windows has no fork).
#ifndef _WIN32

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "tests/fileops/fileops_fixture.h"
#include "tests/support/child_process.h"

namespace {


// The error of an open of `path` in `mode` made by another process.
int OpenInOtherProcess(const std::string& path, uint32_t mode) {
  return InChild([&] {
    HostFile other(&DOS, Declaration(path, 4));
    return other.Call(OP_OPEN, {mode}).error;
  });
}

TEST(ShareProcesses, SecondOpenObeysTheFirstsSharing) {
  TempFolder folder;
  folder.Put("s.dat", "0123456789");
  const std::string path = folder.Path("s.dat");
  const struct {
    uint32_t held, wanted;
    int error;
  } kCases[] = {
      {0x12, 0x40, kErrSharingViolation},  // deny all
      {0x12, 0x42, kErrSharingViolation},
      {0x22, 0x42, kErrSharingViolation},  // deny write, other writes
      {0x22, 0x40, 0},
      {0x42, 0x42, 0},                     // deny none, both
      {0x42, 0x20, kErrSharingViolation},  // denies the first's write
      {0x40, 0x12, kErrSharingViolation},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << "held 0x" << c.held
                                    << ", wanted 0x" << c.wanted);
    HostFile file(&DOS, Declaration(path, 4));
    ASSERT_EQ(file.Call(OP_OPEN, {c.held}).Message(), "");
    EXPECT_EQ(OpenInOtherProcess(path, c.wanted), c.error);
    ASSERT_EQ(file.Call(OP_CLOSE).Message(), "");
    EXPECT_EQ(OpenInOtherProcess(path, c.wanted), 0) << "after the close";
  }
}

}  // namespace

#endif  // _WIN32
