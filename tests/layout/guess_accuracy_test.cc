// The guesser against random layouts (bench/guess): a fixed seed and a few
// dozen files, with floors a little below what it scores today, so that a
// change that makes it guess worse fails here. q9guessbench measures the
// same on many more files.
#include <gtest/gtest.h>

#include <random>

#include "bench/guess/guess_score.h"
#include "bench/guess/random_layout.h"

namespace q9dos {

namespace {

TEST(GuessAccuracy, FindsRandomLayoutsAgain) {
  constexpr uint32_t kSeed = 1000;
  GuessScore total;
  for (uint32_t i = 0; i < 40; ++i) {
    const RandomLayout layout(kSeed + i);
    std::mt19937 random(kSeed + i);
    const size_t count = std::uniform_int_distribution<size_t>(50, 300)(random);
    total.Add(ScoreGuess(layout, layout.Records(count, random)));
  }
  const std::string misses = MissTable(total, 8);
  // Measured on 2026-12-13: lengths 100%, bytes 91.5%, values 99.2%.
  EXPECT_GE(total.LengthShare(), 0.95) << misses;
  EXPECT_GE(total.ByteShare(), 0.89) << misses;
  EXPECT_GE(total.ValueShare(), 0.97) << misses;
}

}  // namespace

}  // namespace q9dos
