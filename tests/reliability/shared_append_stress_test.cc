// Shared appends under real concurrency: processes and threads appending to
// one real file in mode 0x42 through DOS, each with a declaration of its
// own, while others open and close the file or increment a counter record
// under OP_LOCK. The file must end with every record of every appender,
// whole, once and in its appender's order, and with the counter equal to
// the increments made.
//
// The same appends on a deliberately broken host, whose locks belong to the
// process (two declarations in one process never exclude each other), must
// find lost or torn records: it shows that the check can fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/reliability/shared_file_stress.h"

namespace q9dos {

namespace {

StressReport RunAndPrint(const StressPlan& plan) {
  const StressReport report = RunStress(plan);
  std::printf("%s: %s", plan.name, report.tally.Summary().c_str());
  if (report.counter >= 0) std::printf(", counter %d", report.counter);
  if (report.open_close_cycles > 0)
    std::printf(", %d opens and closes", report.open_close_cycles);
  std::printf("\n");
  return report;
}

int Expected(const StressPlan& plan) {
  return plan.appender_processes * plan.appenders_per_process * plan.records_each;
}

// Fields: name, record length, appender processes, appenders (threads) per
// process, records each, opener threads, opener processes, lock holders,
// increments each. The full 8 x 5,000 runs once; the other rows take fewer
// records so that the suite stays quick under emulation.
//
// On Windows every row, the broken host's too, keeps its processes,
// threads and record lengths but writes a tenth of the records: under
// 32-bit wine on qemu a shared append takes over ten times as long as it
// does natively under the sanitizers, and starting a process takes about a
// second. At a tenth the rows took about 55 s together on the 2-core
// machine with a load near 12 from other builds (about 140 s at a fifth),
// against 15 s natively. A tenth still has every process append hundreds
// of times while the others do, and the broken host lose half its records.
#if defined(_WIN32)
constexpr int kShare = 10;
#else
constexpr int kShare = 1;
#endif
const StressPlan kPlans[] = {
    {"records_of_32_bytes", 32, 8, 1, 5000 / kShare},
    {"records_of_100_bytes", 100, 8, 1, 1000 / kShare},
    {"records_of_600_bytes", 600, 8, 1, 400 / kShare},
    {"two_declarations_in_one_process", 32, 1, 2, 5000 / kShare},
    {"opens_and_closes_meanwhile", 32, 4, 1, 1000 / kShare, true, 2},
    {"counter_under_lock", 32, 4, 1, 1000 / kShare, false, 0, 2, 300 / kShare},
};

class SharedAppendStress : public ::testing::TestWithParam<StressPlan> {};

TEST_P(SharedAppendStress, EveryRecordArrivesWholeOnceInOrder) {
  const StressPlan& plan = GetParam();
  const StressReport report = RunAndPrint(plan);
  EXPECT_EQ(report.failure, "");
  EXPECT_TRUE(report.tally.Clean(Expected(plan)))
      << Expected(plan) << " records written; found " << report.tally.Summary();
  if (plan.lock_holders > 0) {
    EXPECT_EQ(report.counter, plan.lock_holders * plan.increments_each);
  }
  if (plan.opener_threads || plan.opener_processes > 0) {
    EXPECT_GT(report.open_close_cycles, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Plans, SharedAppendStress, ::testing::ValuesIn(kPlans),
                         [](const ::testing::TestParamInfo<StressPlan>& info) {
                           return std::string(info.param.name);
                         });

TEST(SharedAppendStressCheck, ABrokenHostLockIsCaught) {
  StressPlan plan = {"broken_host", 32, 1, 2, 5000 / kShare};
  plan.process_owned_locks = true;
  const StressReport report = RunAndPrint(plan);
  // The appends themselves succeed: what the broken lock costs is records.
  EXPECT_EQ(report.failure, "");
  EXPECT_GT(report.tally.lost + report.tally.torn, 0)
      << "process-wide locks let two declarations in one process append at "
         "the same end; the check must see lost or torn records";
}

}  // namespace

}  // namespace q9dos
