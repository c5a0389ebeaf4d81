// Fuzz target: dosfile_arguments (the check's header says what it checks). Built by
// scripts/fuzz; finds go into fuzz/corpus/dosfile_arguments, which the tests replay.
#include <cstdio>
#include <cstdlib>

#include "tests/sqlite/arguments_check.h"

namespace q9dos {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = CheckDosfileArgumentsInput(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "dosfile_arguments check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace q9dos
