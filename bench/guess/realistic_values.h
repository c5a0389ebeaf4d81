// The texts of realistic fields (realistic_layout.h): names, cities,
// streets, post codes and codes drawn with the lengths such values have,
// and dates as calendar days.
#ifndef Q9_BENCH_GUESS_REALISTIC_VALUES_H_
#define Q9_BENCH_GUESS_REALISTIC_VALUES_H_

#include <cstdint>
#include <random>
#include <string>

#include "bench/guess/realistic_layout.h"

namespace q9dos {

uint32_t Draw(std::mt19937& random, uint32_t low, uint32_t high);
bool Chance(std::mt19937& random, double p);

// A text of `content` (a text kind of Content); `form` picks one form per
// field where a kind has several (codes, post codes, status words).
std::string RealisticText(Content content, uint32_t form, std::mt19937& random);

// A calendar day of the years 1990..2026, weighted to recent ones.
struct CalendarDay {
  int year, month, day;
};
CalendarDay DrawDay(std::mt19937& random);
// Days from 1800-12-28 (the layout's default day 1) to `day`, plus 1.
int64_t DayCount(CalendarDay day);

}  // namespace q9dos

#endif  // Q9_BENCH_GUESS_REALISTIC_VALUES_H_
