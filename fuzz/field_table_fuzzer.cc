// Fuzz target: arbitrary bytes as a record's class descriptor
// (tests/reliability/field_table_check.h): building the control block never
// crashes, answers 0, 75, 79 or 8, and an accepted table is consistent with
// its answers.
// Built by scripts/fuzz; finds go into fuzz/corpus/field_table, which the
// reliability tests replay.
#include <cstdio>
#include <cstdlib>

#include "tests/reliability/field_table_check.h"

namespace q9dos {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = CheckFieldTableInput(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "field_table check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace q9dos
