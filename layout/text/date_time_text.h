// DATE and TIME fields as ISO text, when the layout says how they count.
// A DATE field holds a signed count of days and a TIME field a signed
// count of time units; on its own a count is shown as the number it is.
// The layout can give the counting with the type:
//
//   HIRED   date(day1=1800-12-28)        count 1 is 1800-12-28, 2 the day
//                                        after; 0 is no date
//   START   time(unit=0.01s)             hundredths of a second since
//                                        midnight; 0 is 00:00:00.00
//   CLOCK   time(unit=0.01s,midnight=1)  count 1 is midnight; 0 is no time
//
// A unit is 1s, 0.1s, 0.01s or 0.001s. Such a field reads and writes
// "YYYY-MM-DD" and "HH:MM:SS" (with as many decimals as the unit has);
// "no date" and "no time" are the empty text. The setting is kept as the
// field's type text in the class descriptor, so that it travels with the
// layout.
#ifndef Q9_LAYOUT_TEXT_DATE_TIME_TEXT_H_
#define Q9_LAYOUT_TEXT_DATE_TIME_TEXT_H_

#include <cstdint>
#include <string>

#include "runtime/records/descriptor_walker.h"

namespace q9dos {

struct DateTimeCounting {
  bool is_time = false;
  int64_t day1 = 0;               // date: day 1, in days after 1970-01-01
  uint32_t units_per_second = 1;  // time
  int64_t midnight = 0;           // time: the count of 00:00:00
};

// Reads the setting of a date (`is_time` false) or time field, the text
// inside the type's parentheses ("day1=1800-12-28"). Returns "" or the
// problem.
std::string ParseDateTimeSetting(bool is_time, const std::string& text,
                                 DateTimeCounting* counting);
// The setting as ParseDateTimeSetting reads it, in its one spelling.
std::string DateTimeSettingText(const DateTimeCounting& counting);

// True when `field` is a DATE or TIME field with a setting in its type text.
bool DateTimeCountingOf(const DescriptorField& field, DateTimeCounting* counting);

// The text of `count`: "" for no date or time. False when the count is no
// day of the years 1..9999 or no time of one day.
bool DateTimeText(const DateTimeCounting& counting, int32_t count, std::string* text);
// The count of `text`. Returns "" or why it is no date or time of the field.
std::string DateTimeCount(const DateTimeCounting& counting, const std::string& text,
                          int32_t* count);

}  // namespace q9dos

#endif  // Q9_LAYOUT_TEXT_DATE_TIME_TEXT_H_
