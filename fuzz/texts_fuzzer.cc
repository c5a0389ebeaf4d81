// Fuzz target: declaration texts in every length convention, option texts,
// property numbers and values, and position strings from arbitrary bytes
// (tests/reliability/texts_check.h), on an in-memory file.
// Built by scripts/fuzz; finds go into fuzz/corpus/texts, which the
// reliability tests replay.
#include <cstdio>
#include <cstdlib>

#include "tests/reliability/texts_check.h"

namespace q9dos {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = CheckTextsInput(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "texts check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace q9dos
