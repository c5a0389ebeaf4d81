// The next open after a writer died: the states a kill can leave, made by
// hand from the journal's format and the change's order of writes, each
// put back byte for byte by declaring the file.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/session/change_journal.h"
#include "layout/session/change_locks.h"
#include "layout/session/change_plan.h"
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

  // A state a kill can leave: the journal whole or torn, and the data.
  struct KillState {
    const char* when;
    bool journal_whole;
    std::string data;
  };
  // Leaves each state (its journal through `write_journal`) and checks that
  // the next open puts the file back as before, saying so for a whole
  // journal; a torn one was made before the file changed: nothing to tell.
  template <typename WriteJournalOf>
  void ExpectEachPutBack(const std::vector<KillState>& states,
                         WriteJournalOf write_journal) {
    for (const KillState& state : states) {
      SCOPED_TRACE(state.when);
      g_notices.clear();
      write_journal(state.journal_whole);
      SetData(state.data);
      Open("d.dat");
      EXPECT_EQ(Data(), before_);
      EXPECT_FALSE(JournalLeft());
      ASSERT_EQ(g_notices.size(), state.journal_whole ? 1u : 0u);
      if (state.journal_whole) {
        EXPECT_NE(g_notices[0].find("put back as it was"), std::string::npos)
            << g_notices[0];
      }
    }
  }

  std::string before_, after_, new_records_, added_;
  NoticeSink previous_ = nullptr;
};

TEST_F(Recovery, EveryStateAKillLeavesIsPutBackByTheNextOpen) {
  const std::string zeros(added_.size(), '\0');
  const std::string torn = before_.substr(0, 100) + new_records_.substr(0, 20) +
                           before_.substr(120, 30) + new_records_.substr(50) +
                           before_.substr(200) + added_;
  const std::vector<KillState> kStates = {
      {"while the journal was written", false, before_},
      {"after the journal", true, before_},
      {"after the new size", true, before_ + zeros},
      {"after two added records", true,
       before_ + added_.substr(0, 100) + zeros.substr(100)},
      {"in the middle of an overwritten record", true, torn},
      {"after the last write", true, after_},
  };
  ExpectEachPutBack(kStates, [&](bool whole) { WriteJournal(whole); });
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

#if !defined(_WIN32)
// A journal that a user who may not write the file could have left beside
// it, or a link in the journal's place, changes nothing: the open is
// refused and says why. A journal of the file's owner, or of a user of the
// file's group when the group may write it, is put back as ever.
TEST_F(Recovery, AJournalAStrangerCouldHaveLeftIsRefusedUntouched) {
  if (geteuid() != 0) GTEST_SKIP() << "making a file of another user takes root";
  const std::string journal = JournalFileName(PathOf("d.dat"));
  const struct {
    uid_t owner;
    gid_t group;
    mode_t data_mode;
    bool applied;
  } kCases[] = {
      {4242, 4242, 0644, false},  // a stranger
      {4242, 4242, 0664, true},   // the group may write the file
      {4242, 4343, 0664, false},  // another group
      {4242, 4343, 0666, true},   // everyone may write the file
      {0, 0, 0644, true},         // the owner
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.owner << ":" << c.group << " " << std::oct << c.data_mode);
    SetData(after_);
    ASSERT_EQ(chown(PathOf("d.dat").c_str(), 0, 4242), 0);
    ASSERT_EQ(chmod(PathOf("d.dat").c_str(), c.data_mode), 0);
    WriteJournal();
    ASSERT_EQ(chown(journal.c_str(), c.owner, c.group), 0);
    if (c.applied) {
      Open("d.dat");
      EXPECT_EQ(Data(), before_);
      EXPECT_FALSE(JournalLeft());
      continue;
    }
    try {
      Open("d.dat");
      ADD_FAILURE() << "applied";
    } catch (const RecordError& refused) {
      EXPECT_NE(std::string(refused.what()).find("may not write the file"),
                std::string::npos)
          << refused.what();
    }
    EXPECT_EQ(Data(), after_);
    EXPECT_TRUE(JournalLeft());
    RemoveSideFile(journal);
  }

  WriteJournal();
  const std::string elsewhere = PathOf("elsewhere");
  std::filesystem::rename(journal, elsewhere);
  std::filesystem::create_symlink(elsewhere, journal);
  SetData(after_);
  EXPECT_THROW(Open("d.dat"), RecordError);
  EXPECT_EQ(Data(), after_);
}
#endif

// A change that cuts the file: it overwrites record 3 and cuts records 8
// to 10 off, so that the file ends after record 7 (350 bytes).
class CutRecovery : public Recovery {
 protected:
  void SetUp() override {
    Recovery::SetUp();
    new_records_ = new_records_.substr(0, kLength);
    after_ = before_.substr(0, 100) + new_records_ + before_.substr(150, 200);
  }
  void WriteCutJournal(bool finish = true) {
    JournalWriter journal(PathOf("d.dat"), kLength, before_.size(), after_.size());
    journal.Add(100, JournalEntry::kOverwrite,
                reinterpret_cast<const uint8_t*>(before_.data() + 100),
                reinterpret_cast<const uint8_t*>(new_records_.data()), kLength);
    journal.Add(350, JournalEntry::kCut,
                reinterpret_cast<const uint8_t*>(before_.data() + 350), nullptr, 150);
    if (finish) journal.Finish();
  }
};

TEST_F(CutRecovery, EveryStateAKillLeavesIsPutBackByTheNextOpen) {
  const std::string zeros(150, '\0');
  const std::vector<KillState> kStates = {
      {"while the journal was written", false, before_},
      {"after the journal", true, before_},
      {"after the new size", true, before_.substr(0, 350)},
      {"in the middle of the overwritten record", true,
       before_.substr(0, 100) + new_records_.substr(0, 20) + before_.substr(120, 230)},
      {"after the last write", true, after_},
      // A kill while an earlier open was putting it back.
      {"after the undo grew the file again", true, after_ + zeros},
      {"while the undo put the cut records back", true,
       after_ + before_.substr(350, 70) + zeros.substr(70)},
  };
  ExpectEachPutBack(kStates, [&](bool whole) { WriteCutJournal(whole); });
}

// The application may add records once the writer is gone: where the cut
// records were, its records stay, and the sentence says which of the cut
// ones are lost.
TEST_F(CutRecovery, KeepsWhatAnotherProgramAddedAfterTheCutAndSaysWhere) {
  const std::vector<uint8_t> theirs = NumberedRecords(kLength, 8, 3, 9);
  const std::string their_records(theirs.begin(), theirs.end());
  const struct {
    const char* what;
    size_t added;  // of their records, after the cut
    const char* says;
  } kCases[] = {
      {"one record", 1,
       "the records it cut off, at positions 351 to 451, were not put back"},
      // The file is as long as before the change again.
      {"as many records as were cut", 3,
       "the records at positions 351, 401, 451 were changed by another program"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    g_notices.clear();
    WriteCutJournal();
    const std::string added = their_records.substr(0, c.added * kLength);
    SetData(after_ + added);
    Open("d.dat");
    EXPECT_EQ(Data(), before_.substr(0, 350) + added);  // record 3 put back
    EXPECT_FALSE(JournalLeft());
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_NE(g_notices[0].find(c.says), std::string::npos) << g_notices[0];
  }
}

// A replacement of many records, journalled by the writer's own planning
// over blocks of the file: only the records that differ get an entry, the
// cut tail one of its own, and a kill after the last write is put back.
TEST_F(Recovery, AReplacementIsJournalledWhereItDiffersAndPutBackWhole) {
  constexpr uint64_t kBefore = 3000, kAfter = 2500;
  MakeFile("d.dat", kBefore);
  const std::string before = Data();
  std::vector<uint8_t> replacement(before.begin(), before.begin() + kAfter * kLength);
  uint64_t differing = 0;
  for (uint64_t n = 1; n <= kAfter; ++n) {
    // Every seventh record, and a run across the planner's first block of
    // 64 KB (records 1300 to 1320).
    if (n % 7 != 0 && (n < 1300 || n > 1320)) continue;
    const std::vector<uint8_t> record = NumberedRecords(kLength, n, 1, 5);
    std::copy(record.begin(), record.end(), replacement.begin() + (n - 1) * kLength);
    ++differing;
  }
  RecordChange change(kLength);
  change.ReplaceAll(std::vector<uint8_t>(replacement));
  {
    auto file = Open("d.dat");
    const ChangePlan plan = PlanAndJournal(*file, change, before.size());
    EXPECT_EQ(plan.size_after, kAfter * kLength);
    file->Must(OP_CLOSE);
  }
  JournalReader journal;
  ASSERT_TRUE(journal.Open(JournalFileName(PathOf("d.dat"))));
  uint64_t overwritten = 0, cut = 0;
  JournalEntry entry;
  while (journal.Next(&entry)) {
    if (entry.kind == JournalEntry::kCut) {
      cut += entry.old_bytes.size();
      continue;
    }
    overwritten += entry.old_bytes.size();
    for (size_t at = 0; at < entry.old_bytes.size(); at += kLength)
      EXPECT_NE(0,
                memcmp(entry.old_bytes.data() + at, entry.new_bytes.data() + at, kLength))
          << "an entry for a record that does not change, at byte " << entry.offset + at;
  }
  journal = JournalReader();
  EXPECT_EQ(overwritten, differing * kLength);
  EXPECT_EQ(cut, (kBefore - kAfter) * kLength);

  SetData(std::string(replacement.begin(), replacement.end()));
  Open("d.dat");
  EXPECT_EQ(Data(), before);
  EXPECT_FALSE(JournalLeft());
}

}  // namespace

}  // namespace q9dos
