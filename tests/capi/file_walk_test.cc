// Files through the C++ layer: walks both ways, turns, positions, writes
// in place, appends and new files.
#include <vector>

#include "tests/capi/capi_fixture.h"

namespace q9dos {

namespace {

// The example customers file holds 2500 records; TypedFieldsByName checks this through Records().
constexpr uint64_t kRecords = 2500;
constexpr uint64_t kSize = 150;

// Positions are 1-based byte offsets of a record's first byte, so record 1 is at 1 and record 3 at
// (3 - 1) * 150 + 1 = 301.
uint64_t At(uint64_t record) { return (record - 1) * kSize + 1; }

using FileWalkTest = CapiTest;

TEST_F(FileWalkTest, BackwardWalkReadsTheForwardRecordsInReverse) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File file(Customers(), layout);
  const size_t id = layout.Find("ID");
  std::vector<int64_t> forward, backward;
  while (file.Next()) forward.push_back(file.Int64(id));
  // Once the forward walk has ended, Next keeps returning false; only SeekEnd lets Previous start
  // again from the last record.
  EXPECT_FALSE(file.Next());
  file.SeekEnd();
  while (file.Previous()) backward.push_back(file.Int64(id));
  ASSERT_EQ(forward.size(), kRecords);
  EXPECT_EQ(forward.front(), 100001);
  EXPECT_EQ(std::vector<int64_t>(backward.rbegin(), backward.rend()), forward);
}

TEST_F(FileWalkTest, WalksTurnAndGoOnFromPositions) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File file(Customers(), layout);
  struct Step {
    char move;  // n next, p previous, g get, r rewind, e end
    uint64_t get_at;
    bool reads;
    uint64_t position;
  };
  // A position of 0 means the step checks only whether it read, not where it landed or which ID it
  // holds.
  const Step steps[] = {
      {'p', 0, true, At(kRecords)},  // a fresh file walks backward from the end
      {'r', 0, true, 0},
      {'n', 0, true, At(1)},
      {'n', 0, true, At(2)},
      {'p', 0, true, At(1)},
      {'p', 0, false, 0},
      {'n', 0, true, At(1)},
      {'g', At(3), true, At(3)},
      {'n', 0, true, At(4)},
      {'g', At(3), true, At(3)},
      {'p', 0, true, At(2)},
      {'n', 0, true, At(3)},
      {'g', At(kRecords), true, At(kRecords)},
      {'n', 0, false, 0},
      {'p', 0, true, At(kRecords)},
      {'g', At(kRecords) + 1, false, 0},
      {'e', 0, true, 0},
      {'p', 0, true, At(kRecords)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(1, step.move) + " " + std::to_string(step.get_at));
    // Rewind and SeekEnd read nothing, so for them read stays true and the step expects true.
    bool read = true;
    switch (step.move) {
      case 'n':
        read = file.Next();
        break;
      case 'p':
        read = file.Previous();
        break;
      case 'g':
        read = file.Get(step.get_at);
        break;
      case 'r':
        file.Rewind();
        break;
      case 'e':
        file.SeekEnd();
        break;
    }
    ASSERT_EQ(read, step.reads);
    // IDs run from 100001 in file order, so position 301 gives (301 - 1) / 150 + 1 = 3 and ID
    // 100003.
    if (read && step.position != 0) {
      EXPECT_EQ(file.Position(), step.position);
      EXPECT_EQ(file.Int64("ID"),
                static_cast<int64_t>(100000 + (step.position - 1) / kSize + 1));
    }
  }
}

TEST_F(FileWalkTest, TypedFieldsByName) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File file(Customers(), layout);
  ASSERT_TRUE(file.Next());
  EXPECT_EQ(file.Text("NAME.FIRST"), "Ines");
  EXPECT_EQ(file.Text("name_first"), "Ines");
  // Decimal gives the digits and the scale apart: "524562" with scale 2 is 5245.62, which Double
  // returns.
  EXPECT_EQ(file.Decimal("BALANCE"), std::make_pair(std::string("524562"), 2));
  EXPECT_EQ(file.Double("BALANCE"), 5245.62);
  EXPECT_EQ(file.Int64("CREDIT_LIMIT"), 5000);
  EXPECT_FLOAT_EQ(static_cast<float>(file.Double("DISCOUNT")), 0.1f);
  // A bracketed index names one element of a repeated column.
  EXPECT_EQ(file.Int64("MONTHLY[12]"), 7);
  EXPECT_EQ(file.Text("BRANCH"), "75410");
  EXPECT_EQ(layout.Bytes(file.record(), layout.Find("KEY")),
            (std::vector<uint8_t>{0xA1, 0x86, 0x01, 0x00}));  // 100001
  EXPECT_EQ(file.Records(), kRecords);
}

TEST_F(FileWalkTest, WritesInPlaceAndAppendsThroughASharedOpen) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  {
    q9dos::OpenOptions options;
    options.mode = 0x42;
    q9dos::File file(Customers(), layout, options);
    ASSERT_TRUE(file.Get(At(2)));
    file.SetText("NAME.LAST", "Zed");
    file.SetDecimal(layout.Find("BALANCE"), "-10050", 2);
    file.SetInt64("ORDERS", 65535);
    // After the record is written back at record 2, the same buffer is cleared and refilled so
    // that Append writes a new record holding only ID and DISCOUNT.
    file.Put(At(2));
    layout.Clear(file.record());
    file.SetInt64("ID", 999999);
    file.SetDouble("DISCOUNT", 0.25);
    // Append returns the new record's position: (2501 - 1) * 150 + 1 = 375001.
    EXPECT_EQ(file.Append(), At(kRecords + 1));
    EXPECT_EQ(file.Records(), kRecords + 1);
    // This open ends here, before the file is opened again to check what was written.
    file.Close();
  }
  q9dos::File file(Customers(), layout);
  ASSERT_TRUE(file.Get(At(2)));
  EXPECT_EQ(file.Text("NAME.LAST"), "Zed");
  // The decimal "-10050" at scale 2 reads back as -100.5.
  EXPECT_EQ(file.Double("BALANCE"), -100.5);
  EXPECT_EQ(file.Int64("ORDERS"), 65535);
  // Columns the put did not set keep the record's old values.
  EXPECT_EQ(file.Text("NAME.FIRST"), "Ann");
  ASSERT_TRUE(file.Get(At(kRecords + 1)));
  EXPECT_EQ(file.Int64("ID"), 999999);
  EXPECT_EQ(file.Double("DISCOUNT"), 0.25);
  // The cleared buffer left NAME.FIRST empty in the appended record.
  EXPECT_EQ(file.Text("NAME.FIRST"), "");
}

TEST_F(FileWalkTest, CreatesANewFileWhenAsked) {
  // A long and a string(3) make each record 7 bytes.
  q9dos::Layout layout = q9dos::Layout::Parse("N long\nT string(3)\n");
  q9dos::OpenOptions options;
  options.mode = 0x12;
  // Without create, opening a file that does not exist throws.
  EXPECT_THROW(q9dos::File(Scratch("new.dat"), layout, options), q9dos::Error);
  options.create = true;
  {
    q9dos::File file(Scratch("new.dat"), layout, options);
    for (int64_t n = 1; n <= 3; ++n) {
      // The buffer is refilled before each Append; Append takes what the buffer holds at that
      // moment.
      file.SetInt64(0, n);
      file.SetText(1, "n" + std::to_string(n));
      file.Append();
    }
  }
  // Three appended records of 7 bytes each make 21 bytes.
  EXPECT_EQ(FileBytes(Scratch("new.dat")).size(), 3u * 7);
  q9dos::File file(Scratch("new.dat"), layout);
  std::vector<std::string> texts;
  while (file.Next()) texts.push_back(file.Text(1));
  EXPECT_EQ(texts, (std::vector<std::string>{"n1", "n2", "n3"}));
}

}  // namespace

}  // namespace q9dos
