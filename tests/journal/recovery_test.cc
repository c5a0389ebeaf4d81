// The next open after a writer died: the states a kill can leave, made by
// hand from the journal's format and the change's order of writes, each
// put back byte for byte by declaring the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/session/change_journal.h"
#include "layout/session/change_locks.h"
#include "layout/session/change_recovery.h"
#include "layout/session/side_file.h"
#include "tests/journal/journal_fixture.h"

namespace q9dos {

namespace {

std::vector<std::string> g_notices;
void Collect(const std::string& sentence) { g_notices.push_back(sentence); }

class Recovery : public JournalTest {
 protected:
  // Before: 10 records. The change overwrites records 3 and 4 (at
  // positions 101 and 151) and adds 5.
  void SetUp() override {
    JournalTest::SetUp();
    MakeFile("d.dat", 10);
    before_ = FileBytes(dir_ / "d.dat");
    const std::vector<uint8_t> overwrite = NumberedRecords(kLength, 3, 2, 1);
    new_records_.assign(overwrite.begin(), overwrite.end());
    const std::vector<uint8_t> added = NumberedRecords(kLength, 11, 5, 2);
    added_.assign(added.begin(), added.end());
    after_ = before_.substr(0, 100) + new_records_ + before_.substr(200) + added_;
    previous_ = SetChangeNoticeSink(Collect);
    g_notices.clear();
  }
  void TearDown() override {
    SetChangeNoticeSink(previous_);
    JournalTest::TearDown();
  }

  // The journal as the writer makes it; `finish` false leaves it as a kill
  // before its header leaves it.
  void WriteJournal(bool finish = true) {
    JournalWriter journal(PathOf("d.dat"), kLength, before_.size(), after_.size());
    journal.Add(100, JournalEntry::kOverwrite,
                reinterpret_cast<const uint8_t*>(before_.data() + 100),
                reinterpret_cast<const uint8_t*>(new_records_.data()), 100);
    if (finish) journal.Finish();
  }

  std::string Data() { return FileBytes(dir_ / "d.dat"); }
  void SetData(const std::string& bytes) { WriteBytesTo(dir_ / "d.dat", bytes); }
  bool JournalLeft() { return SideFileExists(JournalFileName(PathOf("d.dat"))); }

  std::string before_, after_, new_records_, added_;
  NoticeSink previous_ = nullptr;
};

TEST_F(Recovery, EveryStateAKillLeavesIsPutBackByTheNextOpen) {
  const std::string zeros(added_.size(), '\0');
  const std::string torn = before_.substr(0, 100) + new_records_.substr(0, 20) +
                           before_.substr(120, 30) + new_records_.substr(50) +
                           before_.substr(200) + added_;
  const struct {
    const char* when;
    bool journal_whole;
    std::string data;
  } kStates[] = {
      {"while the journal was written", false, before_},
      {"after the journal", true, before_},
      {"after the new size", true, before_ + zeros},
      {"after two added records", true,
       before_ + added_.substr(0, 100) + zeros.substr(100)},
      {"in the middle of an overwritten record", true, torn},
      {"after the last write", true, after_},
  };
  for (const auto& state : kStates) {
    SCOPED_TRACE(state.when);
    g_notices.clear();
    WriteJournal(state.journal_whole);
    SetData(state.data);
    Open("d.dat");
    EXPECT_EQ(Data(), before_);
    EXPECT_FALSE(JournalLeft());
    // A torn journal was made before the file changed: nothing to tell.
    ASSERT_EQ(g_notices.size(), state.journal_whole ? 1u : 0u);
    if (state.journal_whole) {
      EXPECT_NE(g_notices[0].find("put back as it was"), std::string::npos);
    }
  }
}

TEST_F(Recovery, KeepsWhatAnotherProgramWroteAfterTheKillAndSaysWhere) {
  WriteJournal();
  // The application rewrote record 4 and added a record after the change's.
  const std::vector<uint8_t> theirs = NumberedRecords(kLength, 4, 1, 9);
  const std::string their_record(theirs.begin(), theirs.end());
  const std::vector<uint8_t> appended = NumberedRecords(kLength, 16, 1, 9);
  SetData(after_.substr(0, 150) + their_record + after_.substr(200) +
          std::string(appended.begin(), appended.end()));
  Open("d.dat");
  const std::string data = Data();
  EXPECT_EQ(data.substr(0, 150), before_.substr(0, 150));  // record 3 put back
  EXPECT_EQ(data.substr(150, 50), their_record);
  EXPECT_EQ(data.size(), after_.size() + kLength);  // the added records stay
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_NE(g_notices[0].find("positions 501 to 701"), std::string::npos) << g_notices[0];
  EXPECT_NE(
      g_notices[0].find("the record at position 151 was changed by another program"),
      std::string::npos)
      << g_notices[0];
  EXPECT_FALSE(JournalLeft());
}

TEST_F(Recovery, LeavesTheJournalOfAWriterAtWork) {
  ChangeLocks writer(PathOf("d.dat"));
  ASSERT_EQ(writer.TakeWriter(0), 0);
  WriteJournal();
  SetData(after_);
  Open("d.dat");
  EXPECT_EQ(Data(), after_);
  EXPECT_TRUE(JournalLeft());
  writer.ReleaseAll();
  Open("d.dat");
  EXPECT_EQ(Data(), before_);
  EXPECT_FALSE(JournalLeft());
}

TEST_F(Recovery, AJournalThatFailsItsChecksIsRemovedWithoutTouchingTheFile) {
  WriteJournal();
  SideFile journal;
  ASSERT_EQ(journal.Open(JournalFileName(PathOf("d.dat"))), 0);
  const uint8_t flipped = 0x5A;
  journal.WriteAt(60, &flipped, 1);  // inside the entry's old bytes
  journal.Close();
  SetData(before_);
  Open("d.dat");
  EXPECT_EQ(Data(), before_);
  EXPECT_FALSE(JournalLeft());
  EXPECT_TRUE(g_notices.empty());
}

}  // namespace

}  // namespace q9dos
