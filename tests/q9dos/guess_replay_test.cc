// The checks of the guess and field_check fuzz targets on their stored
// inputs and on seeded random ones.
#include <gtest/gtest.h>

#include "tests/q9dos/guess_check.h"
#include "tests/support/corpus_replay.h"

namespace q9dos {

namespace {

TEST(GuessReplay, StoredInputs) { ReplayStoredInputs("guess", CheckGuessInput); }
TEST(GuessReplay, SeededRandomInputs) {
  ReplayRandomInputs("guess", CheckGuessInput, 200);
}
TEST(FieldCheckReplay, StoredInputs) {
  ReplayStoredInputs("field_check", CheckFieldInput);
}
TEST(FieldCheckReplay, SeededRandomInputs) {
  ReplayRandomInputs("field_check", CheckFieldInput, 400, 35);
}

}  // namespace

}  // namespace q9dos
