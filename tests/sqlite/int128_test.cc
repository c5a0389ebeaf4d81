/*
 * Tests Int128 through its decimal text: additions that carry or borrow between the two 64-bit
 * words, results refused beyond 2^127 - 1 or below its negation while the value stays unchanged,
 * multiplication by unsigned 64-bit factors, and conversion to int64 only when the value fits.
 */
#include "sqlite/int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace q9dos {

namespace {

constexpr const char* kMax = "170141183460469231731687303715884105727";  // 2^127 - 1

// Negating INT64_MIN gives 2^63, and multiplying by 2^63 gives 2^126.
Int128 TwoTo126() {
  Int128 value = Int128::From(INT64_MIN).Negated();  // 2^63
  EXPECT_TRUE(value.Multiply(uint64_t{1} << 63));
  return value;
}

TEST(Int128, CarriesAndBorrowsAcrossTheWords) {
  // Adding INT64_MAX twice plus 2 gives 2(2^63 - 1) + 2 = 2^64, the first value that needs the
  // high word.
  Int128 two_to_64 = Int128::From(INT64_MAX);
  ASSERT_TRUE(two_to_64.Add(Int128::From(INT64_MAX)));
  ASSERT_TRUE(two_to_64.Add(Int128::From(2)));
  EXPECT_EQ(two_to_64.Text(), "18446744073709551616");
  Int128 below = two_to_64;
  ASSERT_TRUE(below.Add(Int128::From(-1)));
  EXPECT_EQ(below.Text(), "18446744073709551615");
  Int128 negative = Int128::From(1);
  ASSERT_TRUE(negative.Add(two_to_64.Negated()));
  EXPECT_EQ(negative.Text(), "-18446744073709551615");
  Int128 zero = Int128::From(-5);
  ASSERT_TRUE(zero.Add(Int128::From(5)));
  EXPECT_EQ(zero.Text(), "0");
  EXPECT_EQ(Int128::From(0).Negated().Text(), "0");
}

TEST(Int128, RefusesResultsBeyond127BitsAndKeepsTheValue) {
  // Adding 2^126 - 1 and 2^126 gives 2^127 - 1, the largest accepted value.
  Int128 max = TwoTo126();
  ASSERT_TRUE(max.Add(Int128::From(-1)));
  ASSERT_TRUE(max.Add(TwoTo126()));
  EXPECT_EQ(max.Text(), kMax);
  EXPECT_FALSE(max.Add(Int128::From(1)));
  EXPECT_EQ(max.Text(), kMax);
  Int128 min = max.Negated();
  EXPECT_FALSE(min.Add(Int128::From(-1)));
  ASSERT_TRUE(min.Add(Int128::From(1)));
  EXPECT_EQ(min.Text(), "-170141183460469231731687303715884105726");

  // Multiplying 10^17 by 10^17 and then by 10^4 gives 10^38, which is below 2^127 (about 1.7e38);
  // doubling it would reach 2e38, so that multiply is refused.
  Int128 power = Int128::From(100000000000000000);  // 10^17
  ASSERT_TRUE(power.Multiply(100000000000000000));
  ASSERT_TRUE(power.Multiply(10000));
  EXPECT_EQ(power.Text(), "1" + std::string(38, '0'));
  EXPECT_FALSE(power.Multiply(2));
  EXPECT_EQ(power.Text(), "1" + std::string(38, '0'));
  // Multiplying -1 by UINT64_MAX gives -(2^64 - 1); a second multiply would need about 2^128.
  Int128 wide = Int128::From(-1);
  ASSERT_TRUE(wide.Multiply(UINT64_MAX));
  EXPECT_EQ(wide.Text(), "-18446744073709551615");
  EXPECT_FALSE(wide.Multiply(UINT64_MAX));
  EXPECT_FALSE(TwoTo126().Multiply(2));
}

TEST(Int128, ConvertsToInt64OnlyWhenItFits) {
  const struct {
    int64_t start, add;
    bool fits;
    int64_t expected;
  } kCases[] = {
      {INT64_MAX, 0, true, INT64_MAX},  {INT64_MIN, 0, true, INT64_MIN},
      {INT64_MAX, 1, false, 0},         {INT64_MIN, -1, false, 0},
      {INT64_MIN, INT64_MAX, true, -1},
  };
  // When the value does not fit, out is expected to keep its 0.
  for (const auto& c : kCases) {
    Int128 value = Int128::From(c.start);
    ASSERT_TRUE(value.Add(Int128::From(c.add)));
    int64_t out = 0;
    EXPECT_EQ(value.ToInt64(&out), c.fits) << c.start << " + " << c.add;
    EXPECT_EQ(out, c.expected) << c.start << " + " << c.add;
  }
}

}  // namespace

}  // namespace q9dos
