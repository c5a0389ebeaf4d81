/*
 * Holds a signed 128-bit value as a sign flag plus a two-word magnitude. Add and Multiply work
 * into locals and store only on success, so a refused result leaves the value untouched. Each
 * result keeps the magnitude below 2^127 and clears the sign on zero, so zero has one form. Text
 * and ToInt64 only read the value.
 */
#include "sqlite/int128.h"

#include <algorithm>

namespace q9dos {

namespace {

// A magnitude below 2^127 means the high word must stay below 2^63.
constexpr uint64_t kHighLimit = uint64_t{1}
                                << 63;  // the magnitude's high word stays below
constexpr uint64_t kLow32 = 0xffffffffu;

// The 128-bit product of two 64-bit words, from four 32-bit products.
void MultiplyWords(uint64_t a, uint64_t b, uint64_t* high, uint64_t* low) {
  const uint64_t a_lo = a & kLow32, a_hi = a >> 32;
  const uint64_t b_lo = b & kLow32, b_hi = b >> 32;
  const uint64_t lo_lo = a_lo * b_lo;
  const uint64_t hi_lo = a_hi * b_lo;
  const uint64_t lo_hi = a_lo * b_hi;
  const uint64_t hi_hi = a_hi * b_hi;
  // Each of the three terms is below 2^32, so their sum cannot wrap 64 bits; its upper half
  // carries into the high word.
  const uint64_t middle = (lo_lo >> 32) + (hi_lo & kLow32) + (lo_hi & kLow32);
  *low = (middle << 32) | (lo_lo & kLow32);
  *high = hi_hi + (hi_lo >> 32) + (lo_hi >> 32) + (middle >> 32);
}

bool MagnitudeLess(uint64_t a_high, uint64_t a_low, uint64_t b_high, uint64_t b_low) {
  return a_high < b_high || (a_high == b_high && a_low < b_low);
}

}  // namespace

Int128 Int128::From(int64_t value) {
  Int128 result{};
  result.negative_ = value < 0;
  // The magnitude of INT64_MIN does not fit in int64_t, but does in uint64_t.
  result.low_ = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value)
                          : static_cast<uint64_t>(value);
  result.high_ = 0;
  return result;
}

bool Int128::Add(const Int128& other) {
  uint64_t high, low;
  bool negative = negative_;
  // With equal signs the magnitudes add. Both high words are below 2^63, so high plus a carry of 1
  // cannot wrap before the limit check.
  if (negative_ == other.negative_) {
    low = low_ + other.low_;
    high = high_ + other.high_ + (low < low_ ? 1 : 0);
    if (high >= kHighLimit) return false;  // both halves are below 2^63
  } else if (MagnitudeLess(high_, low_, other.high_, other.low_)) {
    low = other.low_ - low_;
    high = other.high_ - high_ - (other.low_ < low_ ? 1 : 0);
    negative = other.negative_;
  } else {
    low = low_ - other.low_;
    high = high_ - other.high_ - (low_ < other.low_ ? 1 : 0);
  }
  high_ = high;
  low_ = low;
  negative_ = negative && (high != 0 || low != 0);
  return true;
}

bool Int128::Multiply(uint64_t factor) {
  uint64_t carry, low;
  MultiplyWords(low_, factor, &carry, &low);
  uint64_t high_overflow, high;
  MultiplyWords(high_, factor, &high_overflow, &high);
  // A nonzero upper word from the high half means the product passed 2^128.
  if (high_overflow != 0) return false;
  high += carry;
  if (high < carry || high >= kHighLimit) return false;
  high_ = high;
  low_ = low;
  negative_ = negative_ && (high != 0 || low != 0);
  return true;
}

Int128 Int128::Negated() const {
  Int128 result = *this;
  // Zero stays non-negative when negated.
  result.negative_ = !negative_ && (high_ != 0 || low_ != 0);
  return result;
}

bool Int128::ToInt64(int64_t* value) const {
  if (high_ != 0) return false;
  if (!negative_) {
    if (low_ > static_cast<uint64_t>(INT64_MAX)) return false;
    *value = static_cast<int64_t>(low_);
    return true;
  }
  // A negative magnitude may reach 2^63, since INT64_MIN is -2^63.
  if (low_ > kHighLimit) return false;
  // 0 - magnitude, in unsigned arithmetic, then to the signed type.
  *value = low_ == kHighLimit ? INT64_MIN : -static_cast<int64_t>(low_);
  return true;
}

std::string Int128::Text() const {
  // Long division by 10 of the magnitude as four 32-bit digits.
  uint32_t parts[4] = {static_cast<uint32_t>(high_ >> 32), static_cast<uint32_t>(high_),
                       static_cast<uint32_t>(low_ >> 32), static_cast<uint32_t>(low_)};
  std::string digits;
  // The do-while yields "0" for zero. Each pass divides the magnitude by 10 from the top part
  // down, and the final remainder is the next lowest digit; for -123 it collects '3','2','1','-'
  // and then reverses them.
  do {
    uint64_t remainder = 0;
    for (uint32_t& part : parts) {
      const uint64_t current = (remainder << 32) | part;
      part = static_cast<uint32_t>(current / 10);
      remainder = current % 10;
    }
    digits.push_back(static_cast<char>('0' + remainder));
  } while (parts[0] != 0 || parts[1] != 0 || parts[2] != 0 || parts[3] != 0);
  if (negative_) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace q9dos
