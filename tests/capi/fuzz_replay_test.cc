// The capi fuzz target's stored inputs and a seeded sample of random ones.
#include <gtest/gtest.h>

#include "tests/capi/capi_check.h"
#include "tests/support/corpus_replay.h"

namespace q9dos {

TEST(CapiReplay, StoredInputs) { ReplayStoredInputs("capi", CheckCapiInput); }
TEST(CapiReplay, SeededRandomInputs) { ReplayRandomInputs("capi", CheckCapiInput, 200); }

}  // namespace q9dos
