// The sharing part of open modes between two real processes: a second
// process's open that conflicts with the first's fails with 32.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "tests/fileops/fileops_fixture.h"
#include "tests/support/child_process.h"

namespace q9dos {

namespace {

// For each mode byte received, opens args[0] through DOS in that mode,
// answers the error (0 when granted) and closes the file again.
int OpenOnRequest(const std::vector<std::string>& args, ByteChannel& parent) {
  for (int mode; (mode = parent.Receive()) != -1;) {
    int error = 0;
    {  // closed before the answer, which lets the test go on
      HostFile other(&DOS, Declaration(args[0], 4));
      error = other.Call(OP_OPEN, {static_cast<uintptr_t>(mode)}).error;
    }
    parent.Send(static_cast<char>(error));
  }
  return 0;
}
const ChildRole kOpenOnRequest("OpenOnRequest", OpenOnRequest);

TEST(ShareProcesses, SecondOpenObeysTheFirstsSharing) {
  TempFolder folder;
  folder.Put("s.dat", "0123456789");
  const std::string path = folder.Path("s.dat");
  ChildProcess other(kOpenOnRequest, {path});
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
    SCOPED_TRACE(testing::Message()
                 << std::hex << "held 0x" << c.held << ", wanted 0x" << c.wanted);
    HostFile file(&DOS, Declaration(path, 4));
    ASSERT_EQ(file.Call(OP_OPEN, {c.held}).Message(), "");
    EXPECT_EQ(other.channel().Ask(static_cast<char>(c.wanted)), c.error);
    ASSERT_EQ(file.Call(OP_CLOSE).Message(), "");
    EXPECT_EQ(other.channel().Ask(static_cast<char>(c.wanted)), 0) << "after the close";
  }
  EXPECT_EQ(other.Join(), 0);
}

}  // namespace

}  // namespace q9dos
