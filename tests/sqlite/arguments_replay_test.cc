// The check of the dosfile_arguments fuzz target on its stored inputs and
// on seeded random ones.
#include <gtest/gtest.h>

#include "tests/sqlite/arguments_check.h"
#include "tests/support/corpus_replay.h"

namespace q9dos {

namespace {

TEST(DosfileArgumentsReplay, StoredInputs) {
  ReplayStoredInputs("dosfile_arguments", CheckDosfileArgumentsInput);
}
TEST(DosfileArgumentsReplay, SeededRandomInputs) {
  ReplayRandomInputs("dosfile_arguments", CheckDosfileArgumentsInput, 200);
}

}  // namespace

}  // namespace q9dos
