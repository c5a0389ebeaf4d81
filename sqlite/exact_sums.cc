#include "sqlite/exact_sums.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sqlite/int128.h"

namespace q9dos {

namespace {

constexpr int kMaxScale = 17;
constexpr double kMaxUnits = 1e17;

// 10^n for n up to kMaxScale, which fits in 64 bits.
uint64_t PowerOfTen(int n) {
  uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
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

// Adds units * 10^-scale exactly, or in binary when it does not fit.
void AddUnits(Accumulator* a, long long amount, int scale, int sign, double value) {
  if (a->inexact) {
    AddBinary(a, sign * value);
    return;
  }
  if (scale > a->scale) {
    Int128 units = a->units;
    if (!units.Multiply(PowerOfTen(scale - a->scale))) {
      GiveUpExact(a);
      AddBinary(a, sign * value);
      return;
    }
    a->units = units;
    a->scale = scale;
  }
  // At most 2^63 * 10^17: it always fits.
  Int128 add = Int128::From(amount);
  add.Multiply(PowerOfTen(a->scale - scale));
  if (sign < 0) add = add.Negated();
  if (!a->units.Add(add)) {
    GiveUpExact(a);
    AddBinary(a, sign * value);
  }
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
  const int type = sqlite3_value_numeric_type(value);
  if (type == SQLITE_NULL) return;
  a->count += sign;
  if (type == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_value_int64(value);
    AddUnits(a, v, 0, sign, static_cast<double>(v));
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
    AddUnits(a, units, scale, sign, v);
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
  if (a == nullptr || a->count == 0)
    sqlite3_result_null(context);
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
