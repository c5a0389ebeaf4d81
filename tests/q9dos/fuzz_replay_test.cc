// The checks of the layout and import_rows fuzz targets on their stored
// inputs and on seeded random ones.
#include <gtest/gtest.h>

#include "tests/q9dos/layout_check.h"
#include "tests/support/corpus_replay.h"

namespace q9dos {

namespace {

TEST(LayoutReplay, StoredInputs) { ReplayStoredInputs("layout", CheckLayoutInput); }
TEST(LayoutReplay, SeededRandomInputs) {
  ReplayRandomInputs("layout", CheckLayoutInput, 400);
}
TEST(ImportRowsReplay, StoredInputs) {
  ReplayStoredInputs("import_rows", CheckImportRowsInput);
}
TEST(ImportRowsReplay, SeededRandomInputs) {
  ReplayRandomInputs("import_rows", CheckImportRowsInput, 400);
}

}  // namespace

}  // namespace q9dos
