// The count that the stress tests judge by: each kind of damage is seen for
// what it is.
#include <gtest/gtest.h>

#include "tests/reliability/stress_records.h"

namespace q9dos {

namespace {

// Checks the tally that the stress tests judge by: one crafted run holds an example of each kind
// of damage, and a whole interleaved run counts as clean only against the right expected total.
constexpr uint32_t kLen = 32;

TEST(StressRecords, EachKindOfDamageIsCounted) {
  std::string torn = MakeRecord(1, 0, kLen);
  // Bytes 10 to 25 of writer 1's first record come from writer 0's second record, so the result is
  // record-sized but is no whole record of either writer.
  torn.replace(10, 16, MakeRecord(0, 1, kLen).substr(10, 16));
  // Traced: (0,0), (0,2) and (0,1) are the 3 intact records, and (0,1) sits behind the later
  // (0,2). The second (0,0) is the 1 duplicate. The mixed piece and the 20-byte tail are the 2
  // torn pieces. Writer 1's three records are the 3 lost.
  const std::string bytes = MakeRecord(0, 0, kLen) + MakeRecord(0, 2, kLen) +
                            MakeRecord(0, 1, kLen) + MakeRecord(0, 0, kLen) + torn +
                            MakeRecord(1, 1, kLen).substr(0, 20);
  const RecordTally tally = TallyRecords(bytes, kLen, 2, 3);
  EXPECT_EQ(tally.Summary(), "3 intact, 3 lost, 2 torn, 1 duplicated, 1 out of order");
  EXPECT_FALSE(tally.Clean(6));
}

TEST(StressRecords, AWholeFileIsClean) {
  std::string bytes;
  for (int s = 0; s < 3; ++s) {
    for (int w = 0; w < 2; ++w) bytes += MakeRecord(w, s, 600);
  }
  EXPECT_TRUE(TallyRecords(bytes, 600, 2, 3).Clean(6));
  // The same six records checked against 2 writers of 4 each leave two expected records missing.
  EXPECT_FALSE(TallyRecords(bytes, 600, 2, 4).Clean(8));
}

TEST(StressRecords, CounterRecordsReadBack) {
  for (uint32_t len : {24u, 32u, 100u, 600u}) {
    EXPECT_EQ(CounterValue(CounterRecord(4000, len)), 4000);
    EXPECT_EQ(MakeRecord(7, 12, len).size(), len);
  }
  // A writer's record must never read as a counter record.
  EXPECT_EQ(CounterValue(MakeRecord(0, 0, kLen)), -1);
  std::string changed = CounterRecord(5, kLen);
  // Changing one byte inside a counter record must make it read as no counter at all.
  changed[25] = changed[25] == 'A' ? 'B' : 'A';
  EXPECT_EQ(CounterValue(changed), -1);
}

}  // namespace

}  // namespace q9dos
