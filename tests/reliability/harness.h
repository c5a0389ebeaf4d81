// Runs a scenario (a list of steps on one declared file) through DOS on an
// in-memory file and compares every answer and the file's bytes with the
// reference model. Faults are armed by the caller on the MemoryFiles or the
// allocator before the first step; the harness decides, step by step,
// whether a difference from the model is an outcome the fault explains.
#ifndef Q9_TESTS_RELIABILITY_HARNESS_H_
#define Q9_TESTS_RELIABILITY_HARNESS_H_

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/testing/memory_files.h"
#include "tests/reliability/model.h"

namespace q9dos {

struct Scenario {
  std::string name;
  std::string initial;  // the file's bytes before the first step
  uint32_t record_len = 10;
  std::vector<Step> steps;   // most begin with an open
  bool write_heavy = false;  // used for crash points
  bool may_create = false;   // the declaration allows OP_CREATE
};

// The scenarios of the sweeps.
const std::vector<Scenario>& Corpus();

// What a run found. `failure` is empty when the run passed.
struct RunResult {
  std::string failure;
  int file_faults = 0;  // MemoryFiles::FaultsFired at the end
  uint64_t alloc_faults = 0;
  int file_calls = 0;  // file-service calls the steps made
};

// Arms faults before the first step; the MemoryFiles already holds the file.
using ArmFaults = std::function<void(MemoryFiles&)>;

// Runs `scenario` with faults from `arm`. After the steps the harness clears
// every fault, closes the file (retrying a close the fault held up), and
// checks the bytes, the handles, the locks and the allocator's blocks.
// `fault_error` is the error the armed faults report.
RunResult RunScenario(const Scenario& scenario, const ArmFaults& arm,
                      int fault_error = 0);

// What one crash point found.
struct CrashPoint {
  bool reached = false;  // false when the scenario made fewer calls
  std::string failure;   // "" when it passed
  int reverts = 0;       // power-cut images checked
};

// Runs `scenario` with the "process" stopped right after its `stop_after`-th
// file-service call: the step in flight then is its last, every later call
// fails and changes nothing, and its driver state is dropped without a
// close. The bytes it leaves must be ones the model's durable image allows
// (every acknowledged byte kept; where writes go straight to the host, only
// the record in flight may differ; nothing changed that no step wrote), and
// a program that opens the file afterwards through DOS must read exactly
// them. Then `reverts` power-cut images (the file at its last successful
// commit plus a prefix, drawn from `random`, of the later changes) must be
// ones the model's committed image allows, and read back as they are.
CrashPoint RunCrashPoint(const Scenario& scenario, int stop_after, std::mt19937& random,
                         int reverts);

// The name under which scenarios keep their file.
std::string ScenarioFileName();

// `bytes` for failure messages: printable characters as they are, others as
// \xNN.
std::string Hex(const std::string& bytes);

}  // namespace q9dos

#endif  // Q9_TESTS_RELIABILITY_HARNESS_H_
