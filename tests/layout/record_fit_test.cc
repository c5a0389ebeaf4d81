// The sentence that stops a write through a layout that does not fit.
#include "layout/base/record_fit.h"

#include <gtest/gtest.h>

namespace q9dos {

namespace {

TEST(RecordFit, NamesSizeLengthAndTheShortRecord) {
  // An empty file fits.
  EXPECT_EQ(RecordFitProblem("a.dat", 0, 150), "");
  EXPECT_EQ(RecordFitProblem("a.dat", 375000, 150), "");
  // 375014 is 2500 whole records of 150 bytes plus 14, so the short record starts at 1-based
  // position 375001.
  EXPECT_EQ(RecordFitProblem("a.dat", 375014, 150),
            "a.dat: 375014 bytes are not a whole number of 150-byte records "
            "(the last record, at position 375001, has 14 bytes)");
  EXPECT_EQ(RecordFitProblem("a.dat", 14, 150),
            "a.dat: 14 bytes are not a whole number of 150-byte records "
            "(the last record, at position 1, has 14 bytes)");
  // 301 is two records plus one byte at position 301, and a single byte is written in the
  // singular.
  EXPECT_EQ(RecordFitProblem("a.dat", 301, 150),
            "a.dat: 301 bytes are not a whole number of 150-byte records "
            "(the last record, at position 301, has 1 byte)");
}

}  // namespace

}  // namespace q9dos
