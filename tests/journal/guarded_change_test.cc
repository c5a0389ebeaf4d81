// A change made whole by the guarded write path, and every way it is
// refused or stopped before the file is left changed.
#include "layout/session/guarded_change.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "host/records.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "layout/session/change_journal.h"
#include "layout/session/side_file.h"
#include "tests/journal/journal_fixture.h"

namespace q9dos {

namespace {

class GuardedChange : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    MakeFile("d.dat", 10);
    before_ = FileBytes(dir_ / "d.dat");
  }
  bool JournalLeft() { return SideFileExists(JournalFileName(PathOf("d.dat"))); }
  // Makes `change` with its stop asked for, which must stop it and say the
  // file was put back.
  static void ExpectStoppedAndPutBack(DosFile& file, const RecordChange& change,
                                      const ChangeOptions& options) {
    try {
      ApplyChange(file, change, options);
      ADD_FAILURE() << "not stopped";
    } catch (const ChangeStopped& stopped) {
      EXPECT_NE(std::string(stopped.what()).find("put back as it was"), std::string::npos)
          << stopped.what();
    }
  }

  std::string before_;
};

TEST_F(GuardedChange, WritesOverwritesAndAddedRecordsAndLeavesNoJournal) {
  RecordChange change(kLength);
  const std::vector<uint8_t> three = NumberedRecords(kLength, 3, 1, 1);
  const std::vector<uint8_t> ten = NumberedRecords(kLength, 10, 1, 1);
  const std::vector<uint8_t> added = NumberedRecords(kLength, 11, 3, 2);
  change.Overwrite(101, NumberedRecords(kLength, 3, 1, 5).data());
  change.Overwrite(101, three.data());  // the later bytes win
  change.Overwrite(451, ten.data());
  change.Append(std::vector<uint8_t>(added));
  auto file = Open("d.dat");
  const ChangeResult result = ApplyChange(*file, change, {});
  EXPECT_EQ(result.size_before, 500u);
  EXPECT_EQ(result.size_after, 650u);
  const std::string expected =
      before_.substr(0, 100) + std::string(three.begin(), three.end()) +
      before_.substr(150, 300) + std::string(ten.begin(), ten.end()) +
      std::string(added.begin(), added.end());
  EXPECT_EQ(FileBytes(dir_ / "d.dat"), expected);
  EXPECT_FALSE(JournalLeft());
}

TEST_F(GuardedChange, RefusesALayoutThatDoesNotFitAndPositionsWhereNoRecordStarts) {
  const std::vector<uint8_t> record = NumberedRecords(kLength, 1, 1, 3);
  const struct {
    const char* what;
    uint64_t position;  // 0: an append
    std::string data;
    const char* says;
  } kCases[] = {
      {"a short last record", 0, before_ + "abc",
       "not a whole number of 50-byte records"},
      {"inside a record", 2, before_, "no record of 50 bytes starts at position 2"},
      {"at the end", 501, before_, "no record of 50 bytes starts at position 501"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteBytesTo(dir_ / "d.dat", c.data);
    RecordChange change(kLength);
    if (c.position == 0)
      change.Append(record.data(), record.size());
    else
      change.Overwrite(c.position, record.data());
    auto file = Open("d.dat");
    try {
      ApplyChange(*file, change, {});
      ADD_FAILURE() << "not refused";
    } catch (const ChangeRefused& refused) {
      EXPECT_NE(std::string(refused.what()).find(c.says), std::string::npos)
          << refused.what();
      EXPECT_NE(std::string(refused.what()).find("nothing was written"),
                std::string::npos)
          << refused.what();
    }
    EXPECT_EQ(FileBytes(dir_ / "d.dat"), c.data);
    EXPECT_FALSE(JournalLeft());
  }
}

TEST_F(GuardedChange, WaitsABoundedTimeForAnotherWriterAndThenSaysBusy) {
  ChangeLocks other(PathOf("d.dat"));
  ASSERT_EQ(other.TakeWriter(0), 0);
  RecordChange change(kLength);
  change.Append(NumberedRecords(kLength, 11, 1, 0));
  ChangeOptions options;
  options.lock_wait_ms = 50;
  auto file = Open("d.dat");
  try {
    ApplyChange(*file, change, options);
    ADD_FAILURE() << "not refused";
  } catch (const ChangeRefused& refused) {
    EXPECT_EQ(refused.HostError(), kErrSharingViolation);
    EXPECT_NE(std::string(refused.what()).find("busy"), std::string::npos);
  }
  other.ReleaseAll();
  ApplyChange(*file, change, options);
  EXPECT_EQ(FileBytes(dir_ / "d.dat").size(), 550u);
}

TEST_F(GuardedChange, AStopOrAFailedCheckLeavesTheFileAsItWas) {
  RecordChange change(kLength);
  change.Overwrite(1, NumberedRecords(kLength, 1, 1, 4).data());
  change.Append(NumberedRecords(kLength, 11, 400, 0));
  auto file = Open("d.dat");

  EXPECT_THROW(ApplyChange(*file, change, {},
                           [](DosFile&, uint64_t) { return std::string("stale"); }),
               ChangeRefused);
  EXPECT_EQ(FileBytes(dir_ / "d.dat"), before_);

  const std::atomic<bool> stop{true};
  ChangeOptions options;
  options.stop = &stop;
  ExpectStoppedAndPutBack(*file, change, options);
  EXPECT_EQ(FileBytes(dir_ / "d.dat"), before_);
  EXPECT_FALSE(JournalLeft());
}

// A replacement leaves the file holding exactly its records, whether it
// grows the file, cuts it, keeps its size or empties it.
TEST_F(GuardedChange, AReplacementLeavesTheFileHoldingExactlyItsRecords) {
  const auto records = [](uint64_t first, uint64_t count, int seed) {
    const std::vector<uint8_t> bytes = NumberedRecords(kLength, first, count, seed);
    return std::string(bytes.begin(), bytes.end());
  };
  const struct {
    const char* what;
    std::string replacement;
  } kCases[] = {
      {"grows", records(1, 14, 3)},
      {"cuts", records(1, 4, 3)},
      {"keeps its records but two", before_.substr(0, 150) + records(4, 1, 3) +
                                        before_.substr(200, 200) + records(9, 1, 3) +
                                        before_.substr(450)},
      {"keeps the first records and cuts the rest", before_.substr(0, 200)},
      {"the same records", before_},
      {"empties", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteBytesTo(dir_ / "d.dat", before_);
    RecordChange change(kLength);
    change.ReplaceAll(std::vector<uint8_t>(c.replacement.begin(), c.replacement.end()));
    EXPECT_FALSE(change.Empty());
    auto file = Open("d.dat");
    const ChangeResult result = ApplyChange(*file, change, {});
    EXPECT_EQ(result.size_before, before_.size());
    EXPECT_EQ(result.size_after, c.replacement.size());
    EXPECT_EQ(FileBytes(dir_ / "d.dat"), c.replacement);
    EXPECT_FALSE(JournalLeft());
  }
}

// A stop after the cut, before the first record is written, grows the file
// back and puts the cut records back.
TEST_F(GuardedChange, AStoppedReplacementPutsBackWhatItCut) {
  RecordChange change(kLength);
  change.ReplaceAll(NumberedRecords(kLength, 1, 4, 8));
  const std::atomic<bool> stop{true};
  ChangeOptions options;
  options.stop = &stop;
  auto file = Open("d.dat");
  ExpectStoppedAndPutBack(*file, change, options);
  EXPECT_EQ(FileBytes(dir_ / "d.dat"), before_);
  EXPECT_FALSE(JournalLeft());
}

// A change through an open with the driver's buffer window: the window is
// off while the change is written and on again after it.
TEST_F(GuardedChange, AChangeThroughAnOpenWithABufferWindowKeepsTheWindow) {
  auto file = session_.Declare(PathOf("d.dat"), kLength, {});
  file->Must(OP_OPEN, {kModeExclusive});
  ASSERT_NE(file->Host().Fcb()->io_flags & kIoQuickScan, 0);
  RecordChange change(kLength);
  change.ReplaceAll(NumberedRecords(kLength, 1, 12, 6));
  ApplyChange(*file, change, {});
  EXPECT_NE(file->Host().Fcb()->io_flags & kIoQuickScan, 0);
  // An open that denies all others keeps even this test from reading the
  // file on Windows.
  file->Must(OP_CLOSE);
  const std::vector<uint8_t> expected = NumberedRecords(kLength, 1, 12, 6);
  EXPECT_EQ(FileBytes(dir_ / "d.dat"), std::string(expected.begin(), expected.end()));
}

// An open that converts text between the OEM and ANSI character sets hands
// out and takes ANSI records; the change reaches the file in its own
// characters, and its journal holds the file's own bytes, so that a stopped
// change is put back whole.
TEST_F(GuardedChange, AChangeThroughAnOpenThatConvertsTextKeepsTheFilesCharacters) {
  const auto record = [](const std::string& name) {
    std::string bytes = name;
    bytes.resize(kLength, ' ');
    return bytes;
  };
  std::string oem_file;
  for (int n = 0; n < 4; ++n) oem_file += record("M\x81ller");  // "Müller" in CP850
  WriteBytesTo(dir_ / "d.dat", oem_file);
  const RecordLayout layout(
      ParseLayout("record R\nNAME string(10)\nREST string(40)\n", "r.layout").descriptor);
  auto file = session_.Declare(PathOf("d.dat"), kLength, layout.Descriptor(), kDeclOem);
  file->Must(OP_OPEN, {kModeShared});

  RecordChange change(kLength);
  const std::string zurich = record("Z\xFCrich");  // "Zürich" in ANSI
  change.Overwrite(kLength + 1, reinterpret_cast<const uint8_t*>(zurich.data()));
  const std::string added = record("\xFC") + record("\xFC\xFC");
  change.Append(reinterpret_cast<const uint8_t*>(added.data()), added.size());

  const std::atomic<bool> stop{true};
  ChangeOptions stopped;
  stopped.stop = &stop;
  ExpectStoppedAndPutBack(*file, change, stopped);
  EXPECT_EQ(FileBytes(dir_ / "d.dat"), oem_file);

  ApplyChange(*file, change, {});
  EXPECT_NE(file->Host().Fcb()->attrs & kAttrOem, 0);
  file->Must(OP_CLOSE);
  EXPECT_EQ(FileBytes(dir_ / "d.dat"), record("M\x81ller") + record("Z\x81rich") +
                                           record("M\x81ller") + record("M\x81ller") +
                                           record("\x81") + record("\x81\x81"));
  EXPECT_FALSE(JournalLeft());
}

}  // namespace

}  // namespace q9dos
