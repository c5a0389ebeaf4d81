// Changes killed at random moments in another process: every round must
// leave the file, once the next open has put it back, exactly as before
// the change or exactly as after it, and the next change must work.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/opcodes.h"
#include "layout/session/guarded_change.h"
#include "tests/journal/journal_fixture.h"
#include "tests/support/kill_rounds.h"

namespace q9dos {

namespace {

constexpr uint32_t kRecord = 150;
constexpr uint64_t kFirstRecords = 2000;
constexpr uint64_t kAdded = 20000;

std::vector<uint8_t> Records(uint64_t first, uint64_t count, int seed) {
  return NumberedRecords(kRecord, first, count, seed);
}

// args: file, then "append" SEED or "overwrite" COUNT SEED.
int ChangeFile(const std::vector<std::string>& args, ByteChannel& parent) {
  try {
    DriverSession session{SessionOptions{}};
    auto file = session.Declare(args[0], kRecord * 100, {});
    file->Must(OP_OPEN, {kModeShared});
    RecordChange change(kRecord);
    if (args[1] == "append") {
      const uint64_t size = file->Must(OP_BYTES).value;
      change.Append(Records(size / kRecord + 1, kAdded, std::stoi(args[2])));
    } else {
      const uint64_t count = std::stoull(args[2]);
      const std::vector<uint8_t> all = Records(1, count, std::stoi(args[3]));
      for (uint64_t n = 0; n < count; ++n)
        change.Overwrite(n * kRecord + 1, all.data() + n * kRecord);
    }
    parent.Send('g');
    ApplyChange(*file, change, {});
    parent.Send('d');
    return 0;
  } catch (const std::exception&) {
    return 3;
  }
}
const ChildRole kChangeFile("JournalChangeFile", ChangeFile);

class Torture : public JournalTest {
 protected:
  // The file as our programs see it: declaring it puts back a change that
  // a killed writer left.
  std::string Settled() {
    Open("t.dat", kRecord);
    return FileBytes(dir_ / "t.dat");
  }
  std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(Torture, ChangesKilledAtRandomMomentsAreAllOrNothing) {
  WriteBytesTo(dir_ / "t.dat", AsText(Records(1, kFirstRecords, 0)));
  const std::string path = PathOf("t.dat");
  // Kills land from when the change's journal appears to its end.
  const std::string trigger = PathOf("t.dat.q9journal");
  std::mt19937 random(TortureSeed());
  const int rounds = TortureRounds(12);

  KillFigures appends{"journal: append " + std::to_string(kAdded) + " records"};
  const auto append_time = TimeRole(kChangeFile, {path, "append", "1"}, trigger);
  for (int round = 0; round < rounds; ++round) {
    const std::string before = Settled();
    const int seed = round + 2;
    const std::string added = AsText(Records(before.size() / kRecord + 1, kAdded, seed));
    appends.killed += KillAtRandom(kChangeFile, {path, "append", std::to_string(seed)},
                                   append_time, random, trigger);
    const std::string now = Settled();
    ++appends.rounds;
    if (now == before)
      ++appends.before;
    else if (now == before + added)
      ++appends.after;
    else
      ++appends.other;
  }
  ReportFigures(appends);

  // The overwrites start again from a file of their own size.
  const uint64_t count = 20000;
  WriteBytesTo(dir_ / "t.dat", AsText(Records(1, count, 0)));
  KillFigures overwrites{"journal: overwrite all " + std::to_string(count) + " records"};
  const std::string count_text = std::to_string(count);
  const auto overwrite_time =
      TimeRole(kChangeFile, {path, "overwrite", count_text, "50"}, trigger);
  for (int round = 0; round < rounds; ++round) {
    const std::string before = Settled();
    const int seed = 60 + round;
    overwrites.killed +=
        KillAtRandom(kChangeFile, {path, "overwrite", count_text, std::to_string(seed)},
                     overwrite_time, random, trigger);
    const std::string now = Settled();
    ++overwrites.rounds;
    if (now == before)
      ++overwrites.before;
    else if (now == AsText(Records(1, count, seed)))
      ++overwrites.after;
    else
      ++overwrites.other;
  }
  ReportFigures(overwrites);

  EXPECT_EQ(appends.other, 0);
  EXPECT_EQ(overwrites.other, 0);
  // Kills that landed part-way happened, or the test proved nothing.
  EXPECT_GT(appends.killed + overwrites.killed, 0);
  // And the file takes the next change.
  RecordChange one(kRecord);
  one.Append(Records(count + 1, 1, 7));
  auto file = Open("t.dat", kRecord);
  ApplyChange(*file, one, {});
  EXPECT_EQ(FileBytes(dir_ / "t.dat").size(), (count + 1) * kRecord);
}

}  // namespace

}  // namespace q9dos
