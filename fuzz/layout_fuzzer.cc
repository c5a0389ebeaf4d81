// Fuzz target: layout (the check's header says what it checks). Built by
// scripts/fuzz; finds go into fuzz/corpus/layout, which the tests replay.
#include <cstdio>
#include <cstdlib>

#include "tests/q9dos/layout_check.h"

namespace q9dos {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = CheckLayoutInput(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "layout check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace q9dos
