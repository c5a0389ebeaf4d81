/*
 * Converts the counts in DATE and TIME fields to ISO text and back, following a counting setting
 * read from the field's type text. ParseDateTimeSetting fills a DateTimeCounting, which
 * DateTimeText and DateTimeCount then use, and DateTimeSettingText writes the setting back out.
 * Dates pass through days after 1970-01-01 by way of DaysFromCivil and CivilFromDays. Times pass
 * through units since midnight, shifted by the midnight count. A count of 0 maps to the empty text
 * for every date, but for a time only when midnight is not 0.
 */
#include "layout/text/date_time_text.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days after 1970-01-01 of a day of the proleptic Gregorian calendar, and
// back: the civil-calendar arithmetic of 400-year eras, whose days repeat.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years start in March, so January and February belong to the year before and a leap day falls
  // at the end of its year.
  year -= month <= 2;
  // Division in C++ truncates toward zero; subtracting 399 first makes it round down for negative
  // years.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // With March as month 0, (153*m+2)/5 is the count of days before month m: March 0, April 31, and
  // January (m=10) 306.
  const int64_t day_of_year =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // The 719468 shifts the origin so that 1970-01-01 gives 0: era 4, year_of_era 369, day_of_year
  // 306, day_of_era 135080, and 4*146097+135080 = 719468.
  return era * 146097 + day_of_era - 719468;
}

void CivilFromDays(int64_t days, int64_t* year, int64_t* month, int64_t* day) {
  days += 719468;
  // Floor division again, here for days before the origin.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // The same March-based month as in DaysFromCivil: 0 is March, 10 is January.
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;
  *day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  *month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  *year = year_of_era + era * 400 + (*month <= 2);
}

// The bounds that DateTimeText checks a day against, so that DateText always prints four year
// digits.
const int64_t kFirstDay = DaysFromCivil(1, 1, 1);
const int64_t kLastDay = DaysFromCivil(9999, 12, 31);

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// "YYYY-MM-DD" of the years 1..9999 into days after 1970-01-01.
bool ParseDate(const std::string& text, int64_t* days) {
  // A fixed length with only digits in the number positions, so std::stoi sees no sign or space.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      !AllDigits(text.substr(0, 4)) || !AllDigits(text.substr(5, 2)) ||
      !AllDigits(text.substr(8, 2)))
    return false;
  const int64_t year = std::stoi(text.substr(0, 4));
  const int64_t month = std::stoi(text.substr(5, 2));
  const int64_t day = std::stoi(text.substr(8, 2));
  // A day up to 99 gets past this check; the round trip below catches days that do not exist.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  *days = DaysFromCivil(year, month, day);
  int64_t y, m, d;
  CivilFromDays(*days, &y, &m, &d);
  // An impossible day lands in the next month: 2023-02-30 becomes the day of 2023-03-02, whose
  // month 3 differs, so it is refused.
  return y == year && m == month && d == day;  // not 02-30
}

std::string DateText(int64_t days) {
  int64_t year, month, day;
  CivilFromDays(days, &year, &month, &day);
  char text[16];
  snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(year),
           static_cast<int>(month), static_cast<int>(day));
  return text;
}

// Counts the factors of ten: 1000 gives 3 and 1 gives 0.
int Decimals(uint32_t units_per_second) {
  int decimals = 0;
  for (uint32_t u = units_per_second; u > 1; u /= 10) ++decimals;
  return decimals;
}

std::string UnitText(uint32_t units_per_second) {
  const int decimals = Decimals(units_per_second);
  if (decimals == 0) return "1s";
  // For 100, decimals is 2, so the result is "0." + "0" + "1s", which is "0.01s".
  return "0." + std::string(static_cast<size_t>(decimals - 1), '0') + "1s";
}

// Only the exact spelling that UnitText gives is taken, so "0.010s" and "1.0s" are refused.
bool ParseUnit(const std::string& text, uint32_t* units_per_second) {
  for (uint32_t units : {1u, 10u, 100u, 1000u}) {
    if (text == UnitText(units)) {
      *units_per_second = units;
      return true;
    }
  }
  return false;
}

// "H:MM", "HH:MM:SS" or "HH:MM:SS.f" with at most `decimals` decimals, into
// units of the day.
std::string ParseTime(const std::string& text, uint32_t units_per_second,
                      int64_t* units) {
  const std::string bad = "\"" + text + "\" is not a time HH:MM:SS";
  std::string clock = text, fraction;
  // Only the first point splits the text; any later point leaves a non-digit in the fraction.
  const size_t point = text.find('.');
  if (point != std::string::npos) {
    clock = text.substr(0, point);
    fraction = text.substr(point + 1);
    if (!AllDigits(fraction)) return bad;
  }
  std::vector<std::string> parts;
  std::stringstream items(clock);
  for (std::string part; std::getline(items, part, ':');) parts.push_back(part);
  // getline yields no item for a trailing ':' (so "12:30:" would give two parts), hence the
  // explicit check. A fraction needs all three parts, so "12:30.5" is refused.
  if (clock.empty() || clock.back() == ':' || parts.size() < 2 || parts.size() > 3 ||
      (parts.size() == 2 && point != std::string::npos))
    return bad;
  int64_t values[3] = {0, 0, 0};
  for (size_t i = 0; i < parts.size(); ++i) {
    // The hour has one or two digits and the rest exactly two: "9:05" is accepted and "09:5" is
    // not.
    if (!AllDigits(parts[i]) || parts[i].size() > 2 || (i > 0 && parts[i].size() != 2))
      return bad;
    values[i] = std::stoi(parts[i]);
  }
  if (values[0] > 23 || values[1] > 59 || values[2] > 59)
    return "\"" + text + "\" is not a time of day (00:00:00 to 23:59:59)";
  const int decimals = Decimals(units_per_second);
  if (static_cast<int>(fraction.size()) > decimals)
    return "\"" + text + "\" has more decimals than the field's unit " +
           UnitText(units_per_second);
  // Pads the fraction to the unit's places: with unit 0.01s, "01:00:00.5" gives 3600*100 + 50 =
  // 360050.
  fraction.append(static_cast<size_t>(decimals) - fraction.size(), '0');
  const int64_t seconds = values[0] * 3600 + values[1] * 60 + values[2];
  *units = seconds * units_per_second + (fraction.empty() ? 0 : std::stoi(fraction));
  return "";
}

std::string TimeText(int64_t units, uint32_t units_per_second) {
  const int64_t seconds = units / units_per_second;
  char text[32];
  int length =
      snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
               static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  const int decimals = Decimals(units_per_second);
  if (decimals > 0)
    snprintf(text + length, sizeof text - static_cast<size_t>(length), ".%0*d", decimals,
             static_cast<int>(units % units_per_second));
  return text;
}

}  // namespace

std::string ParseDateTimeSetting(bool is_time, const std::string& text,
                                 DateTimeCounting* counting) {
  *counting = DateTimeCounting();
  counting->is_time = is_time;
  bool has_day1 = false, has_unit = false, has_midnight = false;
  std::stringstream items(text);
  // Each key is taken once; a repeated key or one that belongs to the other type falls to the
  // error branch.
  for (std::string item; std::getline(items, item, ',');) {
    const size_t equals = item.find('=');
    const std::string key = item.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
    if (!is_time && key == "day1" && !has_day1) {
      if (!ParseDate(value, &counting->day1))
        return "day1 \"" + value + "\" is not a date YYYY-MM-DD of the years 1 to 9999";
      has_day1 = true;
    } else if (is_time && key == "unit" && !has_unit) {
      if (!ParseUnit(value, &counting->units_per_second))
        return "unit \"" + value + "\" is not 1s, 0.1s, 0.01s or 0.001s";
      has_unit = true;
    } else if (is_time && key == "midnight" && !has_midnight) {
      if (!AllDigits(value) || value.size() > 9)
        return "midnight \"" + value + "\" is not a count 0 to 999999999";
      // At most nine digits, so std::stoi stays within int.
      counting->midnight = std::stoi(value);
      has_midnight = true;
    } else {
      return "\"" + item +
             "\" is not understood; a date takes (day1=YYYY-MM-DD), a time "
             "(unit=0.01s) or (unit=0.01s,midnight=1)";
    }
  }
  if (!is_time && !has_day1) return "a date's setting needs day1=YYYY-MM-DD";
  if (is_time && !has_unit)
    return "a time's setting needs unit=1s, 0.1s, 0.01s or 0.001s";
  // Empty text has already failed above. A trailing comma yields no empty item from getline, so
  // "unit=1s," is caught only here.
  if (text.empty() || text.back() == ',') return "\"(" + text + ")\" is not a setting";
  return "";
}

std::string DateTimeSettingText(const DateTimeCounting& counting) {
  if (!counting.is_time) return "day1=" + DateText(counting.day1);
  std::string text = "unit=" + UnitText(counting.units_per_second);
  // Midnight 0 is left out, so "unit=1s,midnight=0" reads back as "unit=1s".
  if (counting.midnight != 0) text += ",midnight=" + std::to_string(counting.midnight);
  return text;
}

bool DateTimeCountingOf(const DescriptorField& field, DateTimeCounting* counting) {
  // Counts are int32, so only 4-byte elements qualify; an empty type text means there is no
  // setting.
  if ((field.type != kTypeDate && field.type != kTypeTime) || field.elem_size != 4 ||
      field.type_text == nullptr || field.type_text[0] == 0)
    return false;
  return ParseDateTimeSetting(field.type == kTypeTime, field.type_text, counting).empty();
}

bool DateTimeText(const DateTimeCounting& counting, int32_t count, std::string* text) {
  if (!counting.is_time) {
    if (count == 0) {
      text->clear();
      return true;
    }
    // Count 1 is day1 itself. A negative count reaches days before day1, and int64 keeps the sum
    // from overflowing.
    const int64_t days = counting.day1 + count - 1;
    if (days < kFirstDay || days > kLastDay) return false;
    *text = DateText(days);
    return true;
  }
  // With midnight 0, count 0 is 00:00:00 and not the empty text.
  if (count == 0 && counting.midnight != 0) {
    text->clear();
    return true;
  }
  const int64_t units = count - counting.midnight;
  // With unit 0.01s and midnight 1, count 1 gives "00:00:00.00", while count 8640001 gives 8640000
  // units, a full day, and is refused.
  if (units < 0 || units >= kSecondsPerDay * counting.units_per_second) return false;
  *text = TimeText(units, counting.units_per_second);
  return true;
}

std::string DateTimeCount(const DateTimeCounting& counting, const std::string& text,
                          int32_t* count) {
  // Empty text is 0 only where 0 means nothing; for a time whose midnight is 0 it goes on to
  // ParseTime and is refused there.
  if (text.empty() && (!counting.is_time || counting.midnight != 0)) {
    *count = 0;
    return "";
  }
  int64_t value;
  if (!counting.is_time) {
    int64_t days = 0;
    if (!ParseDate(text, &days))
      return "\"" + text + "\" is not a date YYYY-MM-DD of the years 1 to 9999";
    // The inverse of DateTimeText: text equal to day1 gives count 1.
    value = days - counting.day1 + 1;
    // Count 0 would read back as the empty text, so the day before day1 has no count.
    if (value == 0)
      return "\"" + text + "\" is the day before day 1, whose count 0 means no date";
  } else {
    int64_t units = 0;
    std::string why = ParseTime(text, counting.units_per_second, &units);
    if (!why.empty()) return why;
    value = units + counting.midnight;
  }
  if (value < INT32_MIN || value > INT32_MAX)
    return "\"" + text + "\" is beyond the 4-byte count of the field";
  *count = static_cast<int32_t>(value);
  return "";
}

}  // namespace q9dos
