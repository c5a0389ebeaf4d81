// Writes under the driver's file lock: a put of columns keeps another
// program's change of the other columns, a put-if writes only a record
// that is still as read, and a file whose lock another program holds makes
// every write fail with 32 ("busy") after the wait, changing nothing; a
// failed write leaves a walk where it was. A
// second open of the file stands for the other program: the host's locks
// are per open, as between processes.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "q9dos/host_api.hpp"
#include "runtime/testing/memory_files.h"
#include "tests/capi/capi_fixture.h"

namespace q9dos {

namespace {

constexpr uint64_t kSecond = 151;  // the second customer: ORDERS 187, STATUS 0

class LockedWriteTest : public CapiTest {
 protected:
  LockedWriteTest() { shared_.mode = 0x42; }

  q9dos::Layout layout_ = q9dos::Layout::Load(CustomersLayout());
  q9dos::OpenOptions shared_;
};

TEST_F(LockedWriteTest, PutOfColumnsKeepsAnotherProgramsChangeOfTheOthers) {
  q9dos::File mine(Customers(), layout_, shared_);
  q9dos::File theirs(Customers(), layout_, shared_);
  ASSERT_TRUE(mine.Get(kSecond));
  ASSERT_TRUE(theirs.Get(kSecond));
  theirs.SetInt64("ORDERS", 999);
  theirs.Put(kSecond);

  // The buffer still holds ORDERS 187 from before their put.
  mine.SetInt64("STATUS", 2);
  mine.SetText("NAME.FIRST", "Zoe");
  mine.PutColumns(kSecond, {layout_.Find("STATUS"), layout_.Find("NAME.FIRST")});
  EXPECT_EQ(mine.Int64("ORDERS"), 999);  // the buffer holds the record written
  EXPECT_EQ(mine.Position(), kSecond);

  q9dos::File check(Customers(), layout_);
  ASSERT_TRUE(check.Get(kSecond));
  EXPECT_EQ(check.Int64("ORDERS"), 999);
  EXPECT_EQ(check.Int64("STATUS"), 2);
  EXPECT_EQ(check.Text("NAME.FIRST"), "Zoe");
  EXPECT_EQ(check.Text("NAME.LAST"), "Andersen");
}

TEST_F(LockedWriteTest, PutIfWritesOnlyARecordThatIsStillAsRead) {
  q9dos::File mine(Customers(), layout_, shared_);
  q9dos::File theirs(Customers(), layout_, shared_);
  const uint32_t size = layout_.RecordSize();
  ASSERT_TRUE(mine.Get(kSecond));
  std::vector<uint8_t> seen(mine.record(), mine.record() + size);
  mine.SetInt64("ORDERS", mine.Int64("ORDERS") + 1);

  ASSERT_TRUE(theirs.Get(kSecond));
  theirs.SetInt64("ORDERS", 500);
  theirs.SetInt64("STATUS", 3);
  theirs.Put(kSecond);
  const std::string after_theirs = FileBytes(Customers());

  EXPECT_FALSE(mine.PutIf(kSecond, seen));
  EXPECT_EQ(FileBytes(Customers()), after_theirs);
  // The buffer holds their record: the change is made again from it.
  EXPECT_EQ(mine.Int64("ORDERS"), 500);
  seen.assign(mine.record(), mine.record() + size);
  mine.SetInt64("ORDERS", mine.Int64("ORDERS") + 1);
  EXPECT_TRUE(mine.PutIf(kSecond, seen));

  q9dos::File check(Customers(), layout_);
  ASSERT_TRUE(check.Get(kSecond));
  EXPECT_EQ(check.Int64("ORDERS"), 501);
  EXPECT_EQ(check.Int64("STATUS"), 3);
  // The buffer itself may be the expected record.
  EXPECT_EQ(q9dos_put_if(mine.handle(), kSecond, mine.record()), 0);
}

// Many records at once: all or none, and none when a record to overwrite
// is no longer as read.
TEST_F(LockedWriteTest, WriteRecordsWritesAllOrNoneOfItsRecords) {
  q9dos::File mine(Customers(), layout_, shared_);
  const uint32_t size = layout_.RecordSize();
  ASSERT_TRUE(mine.Get(kSecond));
  const std::vector<uint8_t> seen(mine.record(), mine.record() + size);
  std::vector<uint8_t> records(seen);
  std::vector<uint8_t> expected(seen);
  mine.SetInt64("ORDERS", 42);
  records.insert(records.end(), mine.record(), mine.record() + size);
  expected.insert(expected.end(), size, 0);
  std::memcpy(records.data(), records.data() + size, size);  // both ORDERS 42
  const uint64_t positions[] = {kSecond, 0};
  const std::string before = FileBytes(Customers());

  q9dos::File theirs(Customers(), layout_, shared_);
  ASSERT_TRUE(theirs.Get(kSecond));
  theirs.SetInt64("STATUS", 3);
  theirs.Put(kSecond);
  const std::string after_theirs = FileBytes(Customers());
  uint64_t first = 7;
  EXPECT_EQ(q9dos_write_records(mine.handle(), positions, records.data(), expected.data(),
                                2, &first),
            Q9DOS_CHANGED);
  EXPECT_EQ(FileBytes(Customers()), after_theirs);

  const uint64_t nowhere[] = {kSecond + 1, 0};
  EXPECT_EQ(
      q9dos_write_records(mine.handle(), nowhere, records.data(), nullptr, 2, &first),
      87);
  EXPECT_EQ(FileBytes(Customers()), after_theirs);

  EXPECT_EQ(
      q9dos_write_records(mine.handle(), positions, records.data(), nullptr, 2, &first),
      0);
  EXPECT_EQ(first, before.size() + 1);
  const std::string after = FileBytes(Customers());
  ASSERT_EQ(after.size(), before.size() + size);
  const std::string written(records.begin(), records.begin() + size);
  EXPECT_EQ(after.substr(kSecond - 1, size), written);
  EXPECT_EQ(after.substr(before.size()), written);
}

TEST_F(LockedWriteTest, WritesMeetingAnotherProgramsLockFailAsBusyAndChangeNothing) {
  // Read before the lock: on Windows the lock keeps others from its byte.
  const std::string before = FileBytes(Customers());
  HostFile holder(&DOS, {Customers(), kTextZeroTerminated, "", "", 0, 150, {}});
  ASSERT_EQ(holder.Call(OP_OPEN, {0x42}).error, 0);
  ASSERT_EQ(holder.Call(OP_LOCK).error, 0);

  q9dos::File mine(Customers(), layout_, shared_);
  mine.SetLockWait(0);
  ASSERT_TRUE(mine.Get(kSecond));
  const std::vector<uint8_t> seen(mine.record(), mine.record() + layout_.RecordSize());
  mine.SetInt64("STATUS", 2);
  const size_t status = layout_.Find("STATUS");
  q9dos_file* f = mine.handle();
  const struct {
    const char* what;
    std::function<int()> write;
  } kWrites[] = {
      {"put", [&] { return q9dos_put(f, kSecond); }},
      {"put_columns", [&] { return q9dos_put_columns(f, kSecond, &status, 1); }},
      {"put_if", [&] { return q9dos_put_if(f, kSecond, seen.data()); }},
      {"append", [&] { return q9dos_append(f, nullptr); }},
  };
  for (const auto& write : kWrites) {
    SCOPED_TRACE(write.what);
    EXPECT_EQ(write.write(), 32);
    const std::string sentence = q9dos_last_error();
    EXPECT_NE(sentence.find("busy"), std::string::npos) << sentence;
    EXPECT_EQ(mine.Int64("STATUS"), 2);  // the buffer as the caller left it
  }
  ASSERT_EQ(holder.Call(OP_UNLOCK).error, 0);
  EXPECT_EQ(FileBytes(Customers()), before);
  mine.PutColumns(kSecond, {status});
  q9dos::File check(Customers(), layout_);
  ASSERT_TRUE(check.Get(kSecond));
  EXPECT_EQ(check.Int64("STATUS"), 2);
  EXPECT_EQ(q9dos_set_lock_wait(f, -1), 87);
}

TEST_F(LockedWriteTest, ColumnWritesNeedAnExistingRecordAndKnownColumns) {
  q9dos::File file(Customers(), layout_, shared_);
  const std::string before = FileBytes(Customers());
  const uint64_t end = 2500 * 150 + 1;
  const size_t status = layout_.Find("STATUS");
  const size_t past = layout_.ColumnCount();
  std::vector<uint8_t> seen(layout_.RecordSize());
  q9dos_file* f = file.handle();
  const struct {
    const char* what;
    int result;
  } kCases[] = {
      {"columns just past the end", q9dos_put_columns(f, end, &status, 1)},
      {"put_if just past the end", q9dos_put_if(f, end, seen.data())},
      {"a column out of range", q9dos_put_columns(f, kSecond, &past, 1)},
      {"null columns", q9dos_put_columns(f, kSecond, nullptr, 1)},
      {"null expected record", q9dos_put_if(f, kSecond, nullptr)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, 87);
  }
  EXPECT_EQ(FileBytes(Customers()), before);
}

TEST_F(LockedWriteTest, WalkGoesOnFromItsRecordAfterAWriteFails) {
  // A put of columns reads its record, which moves the driver's own place
  // in a backward walk, before its write fails.
  MemoryFiles files;
  std::string bytes;
  for (char n = 1; n <= 6; ++n) bytes += std::string(4, n) + std::string(96, ' ');
  // The driver may open the name as given or made absolute.
  files.Put("six.dat", bytes);
  files.Put((std::filesystem::current_path() / "six.dat").string(), bytes);
  ScopedFileServices use(files);
  q9dos::Layout layout = q9dos::Layout::Parse("N long\nT string(96)\n");
  q9dos::File file("six.dat", layout, shared_);
  file.SeekEnd();
  ASSERT_TRUE(file.Previous());
  ASSERT_TRUE(file.Previous());  // the fifth record, at 401
  files.Fail({FileService::kWrite, /*at_call=*/1, /*keep_failing=*/false, kErrDiskFull});
  file.SetInt64(0, 99);
  EXPECT_THROW(file.PutColumns(101, {0}), q9dos::Error);
  EXPECT_EQ(file.Int64(0), 99);  // the buffer as the caller filled it
  ASSERT_TRUE(file.Previous());
  EXPECT_EQ(file.Position(), 301u);
  EXPECT_EQ(file.Int64(0), 0x04040404);
}

}  // namespace

}  // namespace q9dos
