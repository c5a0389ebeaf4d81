// Turns arbitrary bytes into a scenario and a fault plan, so that random or
// fuzzer-made inputs drive the driver against the reference model. Every
// input decodes to something valid: the first bytes choose the record
// length, the open mode and the fault; each following pair of bytes is one
// step with a small argument.
#ifndef Q9_TESTS_RELIABILITY_BYTE_SCENARIO_H_
#define Q9_TESTS_RELIABILITY_BYTE_SCENARIO_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/testing/memory_files.h"
#include "tests/reliability/harness.h"

namespace q9dos {

struct ByteScenario {
  Scenario scenario;
  std::optional<FaultPlan> fault;  // none for inputs that ask for none
  int fault_error = 0;
};

ByteScenario DecodeScenario(const uint8_t* data, size_t size);

// Runs a decoded input; returns the harness's failure or "".
std::string RunBytes(const uint8_t* data, size_t size);

}  // namespace q9dos

#endif  // Q9_TESTS_RELIABILITY_BYTE_SCENARIO_H_
