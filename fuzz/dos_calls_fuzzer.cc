// Fuzz target: the input is decoded into a sequence of DOS calls with a
// fault plan on in-memory files (tests/reliability/byte_scenario.h) and run
// against the reference model; any disagreement aborts with its account.
// Built by scripts/fuzz; finds go into fuzz/corpus/dos_calls, which the
// reliability tests replay.
#include <cstdio>
#include <cstdlib>

#include "tests/reliability/byte_scenario.h"

namespace q9dos {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = RunBytes(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "disagreement with the model: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace q9dos
