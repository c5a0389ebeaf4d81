// Every scenario of the corpus is replayed with one file service failing at
// its k-th call, for every k until a run meets no fault, once and from then
// on, with every kind of fault that service can show; then the same over the
// j-th allocation. A point passes when every answer is the model's or one
// the fault explains, the file holds exactly what the model allows (no
// acknowledged byte lost, nothing changed that no step wrote), and handles,
// locks and the driver's memory are back where they were.
//
// The suite replays the corpus with the fault kinds of kKinds; scripts/sweep
// sets RELIABILITY_FULL_SWEEP=1, which adds the kinds of kFullOnlyKinds
// (and every pair of kind and scenario, should the suite ever sample them).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/reliability/harness.h"

namespace q9dos {

namespace {

struct FaultKind {
  const char* name;
  FileService service;
  int error;
  std::optional<uint32_t> short_count;
};

const FaultKind kKinds[] = {
    {"open fails", FileService::kOpen, kErrAccessDenied, {}},
    {"open: too many files", FileService::kOpen, kErrTooManyOpenFiles, {}},
    {"read fails", FileService::kRead, kErrReadFault, {}},
    {"read short", FileService::kRead, 0, 3},
    {"read returns nothing", FileService::kRead, 0, 0},
    {"write fails", FileService::kWrite, kErrWriteFault, {}},
    {"disk full", FileService::kWrite, kErrDiskFull, {}},
    {"write short", FileService::kWrite, 0, 4},
    {"write takes nothing", FileService::kWrite, 0, 0},
    {"write torn", FileService::kWrite, kErrWriteFault, 3},
    {"seek fails", FileService::kSeek, kErrInvalidParameter, {}},
    {"length fails", FileService::kGetLen, kErrAccessDenied, {}},
    {"position fails", FileService::kGetPos, kErrAccessDenied, {}},
    {"truncate fails", FileService::kTruncate, kErrAccessDenied, {}},
    {"commit fails", FileService::kCommit, kErrWriteFault, {}},
    {"close fails", FileService::kClose, kErrInvalidHandle, {}},
    {"lock held elsewhere", FileService::kLock, kErrSharingViolation, {}},
    {"lock fails", FileService::kLock, kErrInvalidHandle, {}},
    {"unlock fails", FileService::kUnlock, kErrInvalidHandle, {}},
    {"create fails", FileService::kCreate, kErrAccessDenied, {}},
    {"delete fails", FileService::kRemove, kErrAccessDenied, {}},
};

// More counts and errors, for scripts/sweep only.
const FaultKind kFullOnlyKinds[] = {
    {"read short by 1", FileService::kRead, 0, 1},
    {"read short to 9", FileService::kRead, 0, 9},
    {"write short to 1", FileService::kWrite, 0, 1},
    {"write short to 9", FileService::kWrite, 0, 9},
    {"write torn after 1", FileService::kWrite, kErrDiskFull, 1},
    {"write torn after 9", FileService::kWrite, kErrWriteFault, 9},
    {"seek: access denied", FileService::kSeek, kErrAccessDenied, {}},
    {"truncate: disk full", FileService::kTruncate, kErrDiskFull, {}},
    {"length: invalid handle", FileService::kGetLen, kErrInvalidHandle, {}},
    {"lock: access denied", FileService::kLock, kErrAccessDenied, {}},
    {"open: sharing", FileService::kOpen, kErrSharingViolation, {}},
};

bool FullSweep() {
  const char* full = std::getenv("RELIABILITY_FULL_SWEEP");
  return full != nullptr && full[0] == '1';
}

bool Waits(const Scenario& s) {
  for (const Step& step : s.steps)
    if (step.op == OP_LOCK) return true;
  return false;
}

// Points are runs of a fault plan on a scenario. A plan whose fault never
// fires in the scenario (its service is never called there, or no
// allocation is made) is counted apart as not reached: its run is checked
// all the same, but it proves nothing about faults.
struct Tally {
  int points = 0;
  int passed = 0;
  int not_reached = 0;
  std::vector<std::string> failures;

  void Add(const std::string& where, const std::string& failure) {
    ++points;
    if (failure.empty()) {
      ++passed;
    } else {
      Fail(where, failure);
    }
  }
  void NotReached(const std::string& where, const std::string& failure) {
    ++not_reached;
    if (!failure.empty()) Fail(where, failure);
  }
  void Fail(const std::string& where, const std::string& failure) {
    if (failures.size() < 20) failures.push_back(where + ": " + failure);
  }
  void Report(const char* sweep) const {
    std::printf("%s: %d points, %d passed; %d plans not reached\n", sweep, points, passed,
                not_reached);
    for (const std::string& f : failures) ADD_FAILURE() << f;
  }
};

// A run must meet its fault within the scenario; bounded in case a driver
// loop keeps calling. A sweep that reaches the bound without a run that
// meets no fault fails: the calls past it were never tried.
constexpr int kMaxCalls = 400;
// The suite runs every kSampleStride-th pair of fault kind and scenario.
constexpr size_t kSampleStride = 1;

TEST(FaultSweep, EveryFileServiceCallFailsInTurn) {
  Tally tally;
  const auto& corpus = Corpus();
  const size_t stride = FullSweep() ? 1 : kSampleStride;
  size_t turn = 0;
  std::vector<FaultKind> kinds(std::begin(kKinds), std::end(kKinds));
  if (FullSweep()) {
    kinds.insert(kinds.end(), std::begin(kFullOnlyKinds), std::end(kFullOnlyKinds));
  }
  for (const FaultKind& kind : kinds) {
    bool fired = false;  // in some run of some scenario
    for (size_t s = 0; s < corpus.size(); ++s) {
      // The suite's sample: every stride-th (kind, scenario) pair.
      if (turn++ % stride != 0) continue;
      const Scenario& scenario = corpus[s];
      for (bool persist : {false, true}) {
        // OP_LOCK waits for as long as another process holds the lock; a
        // lock that is "held elsewhere" for ever is a wait for ever.
        if (persist && kind.error == kErrSharingViolation && Waits(scenario)) continue;
        const std::string plan_name =
            scenario.name + " / " + kind.name + (persist ? " from" : " at");
        bool ended = false;
        for (int k = 1; k <= kMaxCalls && !ended; ++k) {
          RunResult r = RunScenario(
              scenario,
              [&](MemoryFiles& files) {
                FaultPlan plan(kind.service, k, persist, kind.error);
                plan.short_count = kind.short_count;
                files.Fail(plan);
              },
              kind.error);
          ended = r.file_faults == 0;
          fired = fired || !ended;
          const std::string where = plan_name + " call " + std::to_string(k);
          if (ended && k == 1) {
            tally.NotReached(where, r.failure);
          } else {
            tally.Add(where, r.failure);
          }
        }
        EXPECT_TRUE(ended) << plan_name << ": still meeting faults after " << kMaxCalls
                           << " calls";
      }
    }
    // A kind that no scenario reaches is a gap in the corpus.
    EXPECT_TRUE(fired || stride != 1) << kind.name << " fired in no scenario";
  }
  tally.Report("fault sweep");
}

TEST(FaultSweep, EveryAllocationFailsInTurn) {
  Tally tally;
  for (const Scenario& scenario : Corpus()) {
    for (bool persist : {false, true}) {
      bool ended = false;
      for (int j = 1; j <= kMaxCalls && !ended; ++j) {
        const uint64_t fired = AllocationFaultsFired();
        RunResult r = RunScenario(
            scenario, [&](MemoryFiles&) { FailAllocation(j, persist); },
            kErrNotEnoughMemory);
        ended = AllocationFaultsFired() == fired;
        const std::string where =
            scenario.name + " / allocation " + std::to_string(j) + (persist ? " on" : "");
        if (ended && j == 1) {
          tally.NotReached(where, r.failure);
        } else {
          tally.Add(where, r.failure);
        }
      }
      EXPECT_TRUE(ended) << scenario.name << ": allocations still failing after "
                         << kMaxCalls << " runs";
    }
  }
  tally.Report("allocation sweep");
}

TEST(FaultSweep, NoFaultsAgreesWithTheModel) {
  for (const Scenario& scenario : Corpus()) {
    RunResult r = RunScenario(scenario, nullptr);
    EXPECT_EQ(r.failure, "") << scenario.name;
    EXPECT_EQ(r.file_faults, 0);
  }
}

}  // namespace

}  // namespace q9dos
