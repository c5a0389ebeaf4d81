// q9dos_begin_read keeps every change of our programs off the file until
// q9dos_end_read or the close, so that a read of many batches sees one
// state; another program's change waits for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/session/change_locks.h"
#include "q9dos/q9dos.h"
#include "tests/capi/capi_fixture.h"
#include "tests/support/child_process.h"

namespace q9dos {

namespace {

// As a writer of ours does before it applies a change: every reader slot,
// waiting 100 ms. args: the data file. 0 when taken, 32 when busy.
int TakeEveryReaderSlot(const std::vector<std::string>& args, ByteChannel&) {
  ChangeLocks locks(args[0]);
  return locks.TakeAllReaders(100);
}
const ChildRole kTakeEveryReaderSlot("CapiTakeEveryReaderSlot", TakeEveryReaderSlot);

int ChangeWouldWait(const std::string& file) {
  ChildProcess child(kTakeEveryReaderSlot, {file});
  return child.Join();
}

TEST_F(CapiTest, AHeldReadKeepsOurProgramsChangesOffTheFileUntilItEnds) {
  // A writer of ours has made the lock file.
  { ChangeLocks made(Customers()); }
  q9dos_layout* layout = nullptr;
  ASSERT_EQ(q9dos_layout_load(CustomersLayout().c_str(), &layout), 0);
  q9dos_file* file = nullptr;
  ASSERT_EQ(q9dos_open(Customers().c_str(), layout, nullptr, &file), 0);

  EXPECT_EQ(ChangeWouldWait(Customers()), 0);
  ASSERT_EQ(q9dos_begin_read(file), 0);
  ASSERT_EQ(q9dos_begin_read(file), 0);  // held once
  EXPECT_EQ(ChangeWouldWait(Customers()), 32);
  ASSERT_EQ(q9dos_end_read(file), 0);
  EXPECT_EQ(ChangeWouldWait(Customers()), 0);

  ASSERT_EQ(q9dos_begin_read(file), 0);
  EXPECT_EQ(q9dos_close(file), 0);
  EXPECT_EQ(ChangeWouldWait(Customers()), 0);
  EXPECT_EQ(q9dos_begin_read(file), 6);  // a closed handle
  q9dos_layout_free(layout);
}

}  // namespace

}  // namespace q9dos
