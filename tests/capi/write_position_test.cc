// Where writes may go: only where a record starts, at most one record past
// the end, within the driver's 32-bit positions, and only into a file that
// is a whole number of the layout's records. A refused write leaves the
// file as it was and later appends line up.
#include <cstdint>
#include <functional>
#include <string>

#include "tests/capi/capi_fixture.h"

namespace q9dos {

namespace {

constexpr uint64_t kLength = 100;
constexpr uint64_t kRecords = 6;
constexpr const char* kLayout = "N long\nT string(96)\n";

class WritePositionTest : public CapiTest {
 protected:
  void SetUp() override {
    CapiTest::SetUp();
    path_ = Scratch("six.dat");
    std::string bytes;
    for (uint64_t n = 1; n <= kRecords; ++n)
      bytes += std::string(4, static_cast<char>(n)) + std::string(96, 'a' + n);
    WriteFileBytes(path_, bytes);
  }

  q9dos_file* OpenShared() {
    q9dos_open_options shared{0x42, nullptr, nullptr, 0};
    q9dos_file* file = nullptr;
    EXPECT_EQ(q9dos_open(path_.c_str(), layout_.handle(), &shared, &file), 0)
        << q9dos_last_error();
    return file;
  }

  q9dos::Layout layout_ = q9dos::Layout::Parse(kLayout);
  std::string path_;
};

TEST_F(WritePositionTest, PutWhereNoRecordStartsIsRefusedAndAppendsStillLineUp) {
  const std::string before = FileBytes(path_);
  q9dos_file* file = OpenShared();
  ASSERT_NE(file, nullptr);
  const struct {
    uint64_t position;
    const char* why;
  } kCases[] = {
      {0, "positions start at 1"},
      {500, "inside the fifth record"},
      {kLength * kRecords, "the last byte of the file"},
      {kLength * kRecords + 2, "one byte past the end"},
      {kLength * kRecords + kLength + 1, "a record past the end: a gap"},
      {(uint64_t{1} << 32) - kLength + 1,
       "a record boundary beyond the end, below 4 GiB"},
      {uint64_t{1} << 32, "the first position past 32 bits"},
      {(uint64_t{1} << 32) + 151, "151 past 32 bits"},
      {UINT64_MAX, "the largest 64-bit position"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(q9dos_put(file, c.position), 87);
    EXPECT_EQ(q9dos_last_error_number(), 87);
    EXPECT_NE(std::string(q9dos_last_error()).find(std::to_string(c.position)),
              std::string::npos)
        << q9dos_last_error();
  }
  EXPECT_EQ(FileBytes(path_), before);
  uint64_t appended = 0;
  ASSERT_EQ(q9dos_append(file, &appended), 0) << q9dos_last_error();
  EXPECT_EQ(appended, kLength * kRecords + 1);
  // A put just past the end adds a record, as an append does.
  ASSERT_EQ(q9dos_put(file, kLength * (kRecords + 1) + 1), 0) << q9dos_last_error();
  uint64_t size = 0;
  EXPECT_EQ(q9dos_size(file, &size, nullptr), 0);
  EXPECT_EQ(size, kLength * (kRecords + 2));
  EXPECT_EQ(q9dos_close(file), 0);
}

TEST_F(WritePositionTest, PositionsBeyondThe32BitRangeAreRefusedOnRead) {
  q9dos_file* file = OpenShared();
  ASSERT_NE(file, nullptr);
  for (uint64_t position : {uint64_t{1} << 32, (uint64_t{1} << 32) + 1, UINT64_MAX}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(q9dos_get(file, position), 87);
  }
  // Within the range, a position past the last record is the end, not a fault.
  EXPECT_EQ(q9dos_get(file, UINT32_MAX), Q9DOS_END);
  EXPECT_EQ(q9dos_close(file), 0);
}

TEST_F(WritePositionTest, FileThatIsNoWholeNumberOfRecordsRefusesWrites) {
  WriteFileBytes(path_, FileBytes(path_) + "0123456789");
  const std::string before = FileBytes(path_);
  q9dos_file* file = OpenShared();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(q9dos_get(file, 101), 0);
  const struct {
    const char* what;
    std::function<int()> write;
  } kWrites[] = {
      {"put over a record", [&] { return q9dos_put(file, 101); }},
      {"append", [&] { return q9dos_append(file, nullptr); }},
  };
  for (const auto& write : kWrites) {
    SCOPED_TRACE(write.what);
    EXPECT_EQ(write.write(), 13);
    EXPECT_NE(std::string(q9dos_last_error())
                  .find("610 bytes are not a whole number of 100-byte records (the "
                        "last record, at position 601, has 10 bytes)"),
              std::string::npos)
        << q9dos_last_error();
  }
  EXPECT_EQ(q9dos_close(file), 0);
  EXPECT_EQ(FileBytes(path_), before);
}

}  // namespace

}  // namespace q9dos
