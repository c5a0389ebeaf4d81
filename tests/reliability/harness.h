// Runs a scenario (a list of steps on one declared file) through DOS on an
// in-memory file and compares every answer and the file's bytes with the
// reference model. Faults are armed by the caller on the MemoryFiles or the
// allocator before the first step; the harness decides, step by step,
// whether a difference from the model is an outcome the fault explains.
#ifndef Q9_TESTS_RELIABILITY_HARNESS_H_
#define Q9_TESTS_RELIABILITY_HARNESS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/memory/memory_files.h"
#include "tests/reliability/model.h"

struct Scenario {
  std::string name;
  std::string initial;      // the file's bytes before the first step
  uint32_t record_len = 10;
  std::vector<Step> steps;  // the first one opens the file
  bool write_heavy = false; // used for crash points
};

// The scenarios of the sweeps.
const std::vector<Scenario>& Corpus();

// What a run found. `failure` is empty when the run passed.
struct RunResult {
  std::string failure;
  int file_faults = 0;      // MemoryFiles::FaultsFired at the end
  uint64_t alloc_faults = 0;
  int file_calls = 0;       // file-service calls the steps made
};

// Arms faults before the first step; the MemoryFiles already holds the file.
using ArmFaults = std::function<void(MemoryFiles&)>;

// Runs `scenario` with faults from `arm`. After the steps the harness clears
// every fault, closes the file (retrying a close the fault held up), and
// checks the bytes, the handles, the locks and the allocator's blocks.
// `fault_error` is the error the armed faults report.
RunResult RunScenario(const Scenario& scenario, const ArmFaults& arm,
                      int fault_error = 0);

// Runs `scenario` with the "process" stopped right after its `stop_after`-th
// file-service call: the bytes the file holds at that moment are taken, the
// driver's state is dropped without closing, and the taken bytes are checked
// against what a crash may leave (every acknowledged byte kept, nothing
// changed that no step wrote). Returns the failure, or "" when it passed;
// *reached is false when the scenario made fewer calls.
std::string RunCrashPoint(const Scenario& scenario, int stop_after,
                          bool* reached);

// The name under which scenarios keep their file.
std::string ScenarioFileName();

#endif  // Q9_TESTS_RELIABILITY_HARNESS_H_
