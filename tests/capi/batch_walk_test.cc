// Batch reads within a walk: where q9dos_next and q9dos_previous go on
// after a batch, in the shared modes (read through a block handle) and in
// an exclusive one (record by record); and records appended to the file
// between batches, whole or half-written.
#include <fstream>
#include <string>
#include <vector>

#include "tests/capi/capi_fixture.h"

namespace q9dos {

namespace {

constexpr uint64_t kRecords = 2500;
constexpr uint64_t kSize = 150;

uint64_t At(uint64_t record) { return (record - 1) * kSize + 1; }

class BatchWalkTest : public CapiTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  q9dos::OpenOptions Mode() const {
    q9dos::OpenOptions options;
    options.mode = GetParam();
    return options;
  }
};

// The IDs of the next batch of at most `max_records` records.
std::vector<int64_t> BatchIds(q9dos::File& file, const q9dos::Layout& layout,
                              size_t max_records) {
  std::vector<q9dos::BatchColumn> columns{
      {layout.Find("ID"), Q9DOS_KIND_INTEGER, {}, {}, {}, {}}};
  file.ReadBatch(columns, max_records);
  return columns[0].integers;
}

// Record n of the example file has the ID 100000 + n.
std::vector<int64_t> Ids(int64_t first_record, int64_t last_record) {
  std::vector<int64_t> ids;
  for (int64_t n = first_record; n <= last_record; ++n) ids.push_back(100000 + n);
  return ids;
}

TEST_P(BatchWalkTest, NextAndPreviousGoOnAfterABatch) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File file(Customers(), layout, Mode());
  EXPECT_EQ(BatchIds(file, layout, 10), Ids(1, 10));
  // The buffer holds the last record delivered, as after a walk.
  EXPECT_EQ(file.Position(), At(10));
  EXPECT_EQ(file.Int64("ID"), 100010);
  ASSERT_TRUE(file.Next());
  EXPECT_EQ(file.Position(), At(11));
  EXPECT_EQ(file.Int64("ID"), 100011);
  EXPECT_EQ(BatchIds(file, layout, 5), Ids(12, 16));
  ASSERT_TRUE(file.Previous());
  EXPECT_EQ(file.Int64("ID"), 100015);
  EXPECT_EQ(BatchIds(file, layout, 3), Ids(16, 18));
  ASSERT_TRUE(file.Get(At(2000)));
  EXPECT_EQ(BatchIds(file, layout, 4), Ids(2001, 2004));
  ASSERT_TRUE(file.Next());
  EXPECT_EQ(file.Position(), At(2005));
}

TEST_P(BatchWalkTest, NextReadsTheRecordThatDidNotFitTheTextBuffer) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File file(Customers(), layout, Mode());
  ASSERT_TRUE(file.Get(At(100)));
  std::vector<q9dos::BatchColumn> columns{
      {layout.Find("NAME.LAST"), Q9DOS_KIND_TEXT, {}, {}, {}, {}}};
  const size_t read = file.ReadBatch(columns, 50, 40);
  ASSERT_GT(read, 0u);
  ASSERT_LT(read, 50u);
  ASSERT_TRUE(file.Next());
  EXPECT_EQ(file.Position(), At(101 + read));
}

TEST_P(BatchWalkTest, BatchToTheEndLeavesPreviousAtTheLastRecord) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File file(Customers(), layout, Mode());
  ASSERT_TRUE(file.Get(At(kRecords - 2)));
  EXPECT_EQ(BatchIds(file, layout, 10), Ids(kRecords - 1, kRecords));
  EXPECT_TRUE(BatchIds(file, layout, 10).empty());
  EXPECT_FALSE(file.Next());
  ASSERT_TRUE(file.Previous());
  EXPECT_EQ(file.Position(), At(kRecords));
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchWalkTest, ::testing::Values(0x40u, 0x42u, 0x12u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "mode_" + std::to_string(info.param);
                         });

using SharedBatchTest = CapiTest;

// Every batch sees the file up to its size when the batch starts: whole
// records that another handle appends come in the next batch, and a record
// half-written comes only once it is whole.
TEST_F(SharedBatchTest, AppendedRecordsComeInTheNextBatchAndOnlyWhole) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File reader(Customers(), layout);  // 0x40, the default
  EXPECT_EQ(BatchIds(reader, layout, 3000).size(), kRecords);

  {
    q9dos::OpenOptions shared;
    shared.mode = 0x42;
    q9dos::File writer(Customers(), layout, shared);
    ASSERT_TRUE(writer.Get(At(1)));
    writer.SetInt64("ID", 900001);
    EXPECT_EQ(writer.Append(), At(kRecords + 1));
  }
  EXPECT_EQ(BatchIds(reader, layout, 3000), (std::vector<int64_t>{900001}));
  EXPECT_TRUE(BatchIds(reader, layout, 3000).empty());

  std::string record = FileBytes(Customers()).substr(0, kSize);
  layout.SetInt64(reinterpret_cast<uint8_t*>(&record[0]), layout.Find("ID"), 900002);
  {
    std::ofstream out(Customers(), std::ios::binary | std::ios::app);
    out << record.substr(0, kSize / 2);
  }
  EXPECT_TRUE(BatchIds(reader, layout, 3000).empty());
  {
    std::ofstream out(Customers(), std::ios::binary | std::ios::app);
    out << record.substr(kSize / 2);
  }
  EXPECT_EQ(BatchIds(reader, layout, 3000), (std::vector<int64_t>{900002}));
  ASSERT_TRUE(reader.Previous());
  EXPECT_EQ(reader.Position(), At(kRecords + 2));
}

}  // namespace

}  // namespace q9dos
