// A signed 128-bit integer made of two 64-bit words, for the exact sums
// (exact_sums.h) on compilers without __int128 (32-bit targets). It holds
// the values from -(2^127 - 1) to 2^127 - 1, as sign and magnitude, and
// offers what the sums need: adding, multiplying by a power of ten and
// decimal digits, each refusing a result outside that range.
//
// All zero bytes are the value 0, so it lives in the zeroed memory SQLite
// hands an aggregate.
#ifndef Q9_SQLITE_INT128_H_
#define Q9_SQLITE_INT128_H_

#include <cstdint>
#include <string>

namespace q9dos {

class Int128 {
 public:
  static Int128 From(int64_t value);

  // Adds `other`; false, leaving the value as it was, when the sum is out
  // of range.
  bool Add(const Int128& other);
  // Multiplies by `factor`; false, leaving the value as it was, when the
  // product is out of range.
  bool Multiply(uint64_t factor);
  // The value with the opposite sign.
  Int128 Negated() const;
  // The value as an int64_t; false when it does not fit.
  bool ToInt64(int64_t* value) const;
  // The decimal digits, with a leading '-' when negative.
  std::string Text() const;

 private:
  bool negative_;  // never set for 0
  uint64_t high_;  // the magnitude is high_ * 2^64 + low_, below 2^127
  uint64_t low_;
};

}  // namespace q9dos

#endif  // Q9_SQLITE_INT128_H_
