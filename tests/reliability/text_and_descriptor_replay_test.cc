// The checks of the field_table and texts fuzz targets, on a seeded random
// sample (the seed is printed; RELIABILITY_SEED repeats a run) and on every
// input stored in fuzz/corpus/field_table and fuzz/corpus/texts.
#include <gtest/gtest.h>

#include "tests/reliability/field_table_check.h"
#include "tests/reliability/texts_check.h"
#include "tests/support/corpus_replay.h"

namespace q9dos {

namespace {

TEST(DescriptorReplay, StoredInputs) {
  ReplayStoredInputs("field_table", CheckFieldTableInput);
}
TEST(DescriptorReplay, SeededRandomInputs) {
  ReplayRandomInputs("field_table", CheckFieldTableInput, 400, 3);
}
TEST(TextsReplay, StoredInputs) { ReplayStoredInputs("texts", CheckTextsInput); }
TEST(TextsReplay, SeededRandomInputs) {
  ReplayRandomInputs("texts", CheckTextsInput, 400, 3);
}

}  // namespace

}  // namespace q9dos
