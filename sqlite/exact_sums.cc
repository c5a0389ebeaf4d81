#include "sqlite/exact_sums.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sqlite/int128.h"

namespace q9dos {

namespace {

constexpr int kMaxScale = 17;
constexpr double kMaxUnits = 1e17;
// The places a decimal given as text may have: as many digits as the
// widest decimal field holds.
constexpr int kMaxTextScale = 31;
constexpr size_t kMaxTextDigits = 38;
// An average's quotient is worked out to this many digits, more than any
// double needs to be rounded correctly from them.
constexpr int kQuotientDigits = 40;

// 10^n for n up to 19, which fits in 64 bits.
uint64_t PowerOfTen(int n) {
  uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Multiplies `value` by 10^n; false, leaving it as it was, when the
// product is out of range.
bool ScaleUp(Int128* value, int n) {
  Int128 scaled = *value;
  for (; n > 0; n -= 18)
    if (!scaled.Multiply(PowerOfTen(n < 18 ? n : 18))) return false;
  *value = scaled;
  return true;
}

struct Accumulator {
  Int128 units;  // the exact part is units / 10^scale
  int scale;
  bool inexact;   // the exact part was given up: all adds in binary
  double binary;  // values added in binary (Neumaier summation)
  double carry;
  long long count;                // values that are not NULL
  long long positive_infinities;  // kept apart: they would turn the
  long long negative_infinities;  // carry of the binary part into NaN
  bool any_real;
  bool any_text;  // a decimal given as its digits (a column's _DIGITS)
  bool overflow;  // the INTEGER sum left 64 bits
};

void AddBinary(Accumulator* a, double value) {
  const double t = a->binary + value;
  if (!std::isfinite(t)) {  // the sum itself overflowed: no carry is left
    a->binary = t;
    return;
  }
  if (std::fabs(a->binary) >= std::fabs(value))
    a->carry += (a->binary - t) + value;
  else
    a->carry += (value - t) + a->binary;
  a->binary = t;
}

// The exact part as the double nearest it, through its decimal text.
double ExactPartValue(const Accumulator& a) {
  const std::string text = a.units.Text() + "e-" + std::to_string(a.scale);
  return strtod(text.c_str(), nullptr);
}

// Moves the exact part into the binary one; from then on everything adds
// in binary.
void GiveUpExact(Accumulator* a) {
  if (a->inexact) return;
  AddBinary(a, ExactPartValue(*a));
  a->units = Int128::From(0);
  a->inexact = true;
}

// Adds amount * 10^-scale exactly, or in binary (`value`) when it does not
// fit.
void AddUnits(Accumulator* a, Int128 amount, int scale, int sign, double value) {
  if (a->inexact) {
    AddBinary(a, sign * value);
    return;
  }
  if (scale > a->scale) {
    Int128 units = a->units;
    if (!ScaleUp(&units, scale - a->scale)) {
      GiveUpExact(a);
      AddBinary(a, sign * value);
      return;
    }
    a->units = units;
    a->scale = scale;
  }
  if (!ScaleUp(&amount, a->scale - scale)) {
    GiveUpExact(a);
    AddBinary(a, sign * value);
    return;
  }
  if (sign < 0) amount = amount.Negated();
  if (!a->units.Add(amount)) {
    GiveUpExact(a);
    AddBinary(a, sign * value);
  }
}

// A decimal written as text ("-1234567890123456789.25", "+7", ".5"): its
// units and places. False for anything else, or more than 38 digits or 31
// places.
bool ParseDecimalText(std::string_view text, Int128* units, int* scale) {
  size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  Int128 value = Int128::From(0);
  size_t digits = 0;
  int places = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (++digits > kMaxTextDigits || (point && ++places > kMaxTextScale)) return false;
    if (!value.Multiply(10) || !value.Add(Int128::From(c - '0'))) return false;
  }
  if (digits == 0) return false;
  *units = negative ? value.Negated() : value;
  *scale = places;
  return true;
}

// Digits and places as decimal text: "-12345", 2 -> "-123.45".
std::string WithPoint(std::string digits, int scale) {
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  if (scale > 0) {
    if (digits.size() <= static_cast<size_t>(scale))
      digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale), 1, '.');
  }
  return negative ? "-" + digits : digits;
}

// The double nearest `units` * 10^-scale / count, rounded once: the
// quotient's digits are worked out by long division to more places than a
// double can tell apart, with a last 1 standing for any remainder, so that
// reading them back rounds as the exact quotient would. False when the
// count is too large for the division.
bool NearestQuotient(const Int128& units, int scale, long long count, double* out) {
  constexpr long long kLargestCount = 100000000000000000;  // 10^17
  if (count <= 0 || count > kLargestCount) return false;
  std::string numerator = units.Text();
  const bool negative = numerator[0] == '-';
  if (negative) numerator.erase(0, 1);
  std::string quotient;
  int places = 0;
  unsigned long long remainder = 0;
  size_t next = 0;
  int significant = 0;
  while (next < numerator.size() || (remainder != 0 && significant < kQuotientDigits)) {
    int digit = 0;
    if (next < numerator.size()) {
      digit = numerator[next++] - '0';
    } else {
      ++places;
    }
    remainder = remainder * 10 + static_cast<unsigned long long>(digit);
    const unsigned long long q = remainder / static_cast<unsigned long long>(count);
    remainder %= static_cast<unsigned long long>(count);
    quotient += static_cast<char>('0' + q);
    if (significant > 0 || q != 0) ++significant;
  }
  if (remainder != 0) {
    quotient += '1';
    ++places;
  }
  const std::string text =
      (negative ? "-" : "") + quotient + "e-" + std::to_string(scale + places);
  *out = strtod(text.c_str(), nullptr);
  return true;
}

// `value` as units * 10^-scale with the fewest places that read back as it.
bool ShortDecimal(double value, long long* units, int* scale) {
  double power = 1;
  for (int s = 0; s <= kMaxScale; ++s, power *= 10) {
    const double scaled = std::nearbyint(value * power);
    if (std::fabs(scaled) >= kMaxUnits) return false;
    if (scaled / power == value) {
      *units = static_cast<long long>(scaled);
      *scale = s;
      return true;
    }
  }
  return false;
}

void Add(Accumulator* a, sqlite3_value* value, int sign) {
  if (sqlite3_value_type(value) == SQLITE_TEXT) {
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    Int128 units;
    int scale;
    if (text != nullptr &&
        ParseDecimalText(
            std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(value))),
            &units, &scale)) {
      a->count += sign;
      a->any_text = true;
      AddUnits(a, units, scale, sign, strtod(text, nullptr));
      return;
    }
  }
  const int type = sqlite3_value_numeric_type(value);
  if (type == SQLITE_NULL) return;
  a->count += sign;
  if (type == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_value_int64(value);
    AddUnits(a, Int128::From(v), 0, sign, static_cast<double>(v));
    return;
  }
  a->any_real = true;
  const double v = sqlite3_value_double(value);
  if (std::isinf(v)) {
    (v > 0 ? a->positive_infinities : a->negative_infinities) += sign;
    return;
  }
  long long units;
  int scale;
  if (ShortDecimal(v, &units, &scale))
    AddUnits(a, Int128::From(units), scale, sign, v);
  else
    AddBinary(a, sign * v);
}

// SQLite hands out the accumulator zeroed: an exact sum of nothing.
Accumulator* Of(sqlite3_context* context, bool create) {
  return static_cast<Accumulator*>(
      sqlite3_aggregate_context(context, create ? sizeof(Accumulator) : 0));
}

double Total(const Accumulator& a) {
  if (a.positive_infinities > 0 && a.negative_infinities > 0) return NAN;
  if (a.positive_infinities > 0) return INFINITY;
  if (a.negative_infinities > 0) return -INFINITY;
  const double exact = a.inexact ? 0 : ExactPartValue(a);
  return exact + (a.binary + a.carry);
}

void Step(sqlite3_context* context, int, sqlite3_value** argv) {
  if (Accumulator* a = Of(context, true)) Add(a, argv[0], 1);
}

void Inverse(sqlite3_context* context, int, sqlite3_value** argv) {
  if (Accumulator* a = Of(context, true)) Add(a, argv[0], -1);
}

void SumValue(sqlite3_context* context) {
  const Accumulator* a = Of(context, false);
  if (a == nullptr || a->count == 0) {
    sqlite3_result_null(context);
  } else if (a->any_real || a->inexact) {
    sqlite3_result_double(context, Total(*a));
  } else if (a->any_text) {
    // Decimals given as their digits add up to the exact digits.
    const std::string text = WithPoint(a->units.Text(), a->scale);
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
  } else if (int64_t sum; a->units.ToInt64(&sum)) {
    sqlite3_result_int64(context, sum);
  } else {
    sqlite3_result_error(context, "integer overflow", -1);
  }
}

void TotalValue(sqlite3_context* context) {
  const Accumulator* a = Of(context, false);
  const double total = a == nullptr ? 0.0 : Total(*a);
  if (std::isnan(total))
    sqlite3_result_error(context, "dos_total(): the values hold both +Inf and -Inf", -1);
  else
    sqlite3_result_double(context, total);
}

void AverageValue(sqlite3_context* context) {
  const Accumulator* a = Of(context, false);
  double average;
  if (a == nullptr || a->count == 0)
    sqlite3_result_null(context);
  else if (!a->inexact && a->positive_infinities == 0 && a->negative_infinities == 0 &&
           a->binary == 0 && a->carry == 0 &&
           NearestQuotient(a->units, a->scale, a->count, &average))
    sqlite3_result_double(context, average);
  else
    sqlite3_result_double(context, Total(*a) / static_cast<double>(a->count));
}

}  // namespace

int RegisterExactSums(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  int rc = sqlite3_create_window_function(db, "dos_sum", 1, flags, nullptr, Step,
                                          SumValue, SumValue, Inverse, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_window_function(db, "dos_total", 1, flags, nullptr, Step,
                                        TotalValue, TotalValue, Inverse, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_window_function(db, "dos_avg", 1, flags, nullptr, Step,
                                        AverageValue, AverageValue, Inverse, nullptr);
  return rc;
}

}  // namespace q9dos
