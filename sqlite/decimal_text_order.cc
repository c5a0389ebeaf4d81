/*
 * Orders decimal texts by value without converting them to numbers. Parse splits each text into a
 * sign, whole digits and fraction digits, with insignificant zeros stripped. CompareMagnitudes
 * compares those digit strings, and CompareDecimalTexts puts any text that Parse rejects after
 * every decimal. Collate adapts this order to SQLite's collation callback, which
 * RegisterDecimalCollation installs under kDecimalCollation.
 */
#include "sqlite/decimal_text_order.h"

#include <algorithm>

namespace q9dos {

namespace {

// A decimal's parts, without leading zeros in the whole part and trailing
// zeros in the fraction.
struct DecimalParts {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
  bool IsZero() const { return whole.empty() && fraction.empty(); }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Parse(std::string_view text, DecimalParts* parts) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+'))
    parts->negative = text[at++] == '-';
  const size_t whole_start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  std::string_view whole = text.substr(whole_start, at - whole_start);
  std::string_view fraction;
  if (at < text.size() && text[at] == '.') {
    const size_t fraction_start = ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    fraction = text.substr(fraction_start, at - fraction_start);
  }
  // Forms such as "1.", ".5" and "+7" are accepted, but "." or "" are not, nor any trailing
  // character; "-12.50" gives whole "12" and fraction "5".
  if (at != text.size() || (whole.empty() && fraction.empty())) return false;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  parts->whole = whole;
  parts->fraction = fraction;
  // Zero loses its sign, so "-0.0" and "0" compare equal.
  if (parts->IsZero()) parts->negative = false;
  return true;
}

int Sign(int value) { return (value > 0) - (value < 0); }

int CompareMagnitudes(const DecimalParts& a, const DecimalParts& b) {
  // With leading zeros gone, more whole digits means a larger value: "100" beats "99" before any
  // digit is compared.
  if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
  if (const int whole = a.whole.compare(b.whole); whole != 0) return Sign(whole);
  return Sign(a.fraction.compare(b.fraction));  // no trailing zeros: as digits
}

int Collate(void*, int a_size, const void* a, int b_size, const void* b) {
  return CompareDecimalTexts(
      std::string_view(static_cast<const char*>(a), static_cast<size_t>(a_size)),
      std::string_view(static_cast<const char*>(b), static_cast<size_t>(b_size)));
}

}  // namespace

int CompareDecimalTexts(std::string_view a, std::string_view b) {
  DecimalParts x, y;
  const bool x_is = Parse(a, &x);
  const bool y_is = Parse(b, &y);
  if (!x_is || !y_is) {
    // When exactly one text parsed, that decimal sorts first.
    if (x_is != y_is) return x_is ? -1 : 1;
    return Sign(a.compare(b));
  }
  if (x.negative != y.negative) return x.negative ? -1 : 1;
  const int magnitude = CompareMagnitudes(x, y);
  // Between negatives the larger magnitude orders first, so -12 comes before -3.
  return x.negative ? -magnitude : magnitude;
}

int RegisterDecimalCollation(sqlite3* db) {
  return sqlite3_create_collation_v2(db, kDecimalCollation, SQLITE_UTF8, nullptr, Collate,
                                     nullptr);
}

}  // namespace q9dos
