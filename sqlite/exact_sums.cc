#include "sqlite/exact_sums.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Int128 = __int128;

constexpr int kMaxScale = 17;
constexpr double kMaxUnits = 1e17;
const Int128 kInt128Max = ~(static_cast<Int128>(1) << 127);

Int128 PowerOfTen(int n) {
  Int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// SQLite aligns an aggregate's memory to 8 bytes, an __int128 wants 16:
// the exact part is kept as two halves and worked on in a local copy.
struct Accumulator {
  unsigned char units_bytes[16];  // the exact part is units / 10^scale
  int scale;
  bool inexact;     // the exact part was given up: all adds in binary
  double binary;    // values added in binary (Neumaier summation)
  double carry;
  long long count;  // values that are not NULL
  long long positive_infinities;  // kept apart: they would turn the
  long long negative_infinities;  // carry of the binary part into NaN
  bool any_real;
  bool overflow;    // the INTEGER sum left 64 bits
};

Int128 Units(const Accumulator& a) {
  Int128 units;
  memcpy(&units, a.units_bytes, sizeof units);
  return units;
}

void SetUnits(Accumulator* a, Int128 units) {
  memcpy(a->units_bytes, &units, sizeof units);
}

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
  Int128 units = Units(a);
  const bool negative = units < 0;
  std::string digits;
  do {
    int d = static_cast<int>(units % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (d < 0 ? -d : d)));
    units /= 10;
  } while (units != 0);
  const std::string text = (negative ? "-" : "") + digits + "e-" + std::to_string(a.scale);
  return strtod(text.c_str(), nullptr);
}

// Moves the exact part into the binary one; from then on everything adds
// in binary.
void GiveUpExact(Accumulator* a) {
  if (a->inexact) return;
  AddBinary(a, ExactPartValue(*a));
  SetUnits(a, 0);
  a->inexact = true;
}

// Adds units * 10^-scale exactly, or in binary when it does not fit.
void AddUnits(Accumulator* a, long long amount, int scale, int sign, double value) {
  if (a->inexact) {
    AddBinary(a, sign * value);
    return;
  }
  if (scale > a->scale) {
    const Int128 factor = PowerOfTen(scale - a->scale);
    const Int128 units = Units(*a);
    if (units > kInt128Max / factor || units < -kInt128Max / factor) {
      GiveUpExact(a);
      AddBinary(a, sign * value);
      return;
    }
    SetUnits(a, units * factor);
    a->scale = scale;
  }
  const Int128 add = static_cast<Int128>(amount) * PowerOfTen(a->scale - scale) * sign;
  const Int128 units = Units(*a);
  if ((add > 0 && units > kInt128Max - add) || (add < 0 && units < -kInt128Max - add)) {
    GiveUpExact(a);
    AddBinary(a, sign * value);
    return;
  }
  SetUnits(a, units + add);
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
  } else if (Units(*a) > INT64_MAX || Units(*a) < INT64_MIN) {
    sqlite3_result_error(context, "integer overflow", -1);
  } else {
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(Units(*a)));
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
