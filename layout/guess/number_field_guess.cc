#include "layout/guess/number_field_guess.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "layout/codec/field_codec.h"

namespace q9dos {

namespace {

// Whether the digit (nibble or '0') counts `zeros` are most of the sample.
bool MostlyZero(const RecordSample& s, size_t zeros) { return s.AtLeast(zeros, 0.9); }

bool PlausibleReal(double value) {
  if (!std::isfinite(value)) return false;
  const double magnitude = std::fabs(value);
  return magnitude == 0 || (magnitude >= 1e-6 && magnitude <= 1e12);
}

// Day counts of the years 1900 to 2099 when day 1 is 1800-12-28, and time
// counts in hundredths of a second from 01:00 to midnight: the counts that
// business records hold dates and times in.
constexpr uint32_t kFirstDay = 36164;
constexpr uint32_t kLastDay = 109212;
constexpr uint32_t kFirstHundredths = 360000;
constexpr uint32_t kLastHundredths = 8640001;

uint32_t LoadU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Whether the 4-byte counts at `at` are 0 or within low..high in every
// record, mostly not 0, of many values, and not rising record by record
// as numbers that count records do.
bool InRangeNotRising(const RecordSample& s, uint32_t at, uint32_t low, uint32_t high) {
  size_t set = 0, rises = 0;
  uint32_t previous = 0;
  for (size_t r = 0; r < s.Count(); ++r) {
    const uint32_t value = LoadU32(&s.At(r, at));
    if (value != 0 && (value < low || value > high)) return false;
    set += value != 0;
    rises += r > 0 && value > previous;
    previous = value;
  }
  const size_t needed = std::min<size_t>(10, s.Count());
  return set * 2 >= s.Count() && s.Stats(at).distinct >= needed &&
         rises * 10 < (s.Count() - 1) * 9;
}

// Whether column `c` is 0 or 0xFF in every record and 0xFF in some: the
// high byte of a short that is sometimes negative.
bool HoldsShortSign(const RecordSample& s, uint32_t c) {
  bool negative = false;
  for (size_t r = 0; r < s.Count(); ++r) {
    const uint8_t b = s.At(r, c);
    if (b != 0 && b != 0xFF) return false;
    negative |= b == 0xFF;
  }
  return negative;
}

// Whether every column after `c` up to a long's end repeats it in every
// record, as a long's sign extension does.
bool SignExtended(const RecordSample& s, uint32_t c) {
  for (size_t r = 0; r < s.Count(); ++r)
    if (s.At(r, c + 1) != s.At(r, c) || s.At(r, c + 2) != s.At(r, c)) return false;
  return true;
}

// Whether the `size` bytes at `at`, read as a big-endian number, grow from
// one sampled record to the next in most records.
bool RisesByRecord(const RecordSample& s, uint32_t at, uint32_t size) {
  if (s.Count() < 3) return false;
  size_t rises = 0;
  for (size_t r = 1; r < s.Count(); ++r)
    rises += std::lexicographical_compare(&s.At(r - 1, at), &s.At(r - 1, at) + size,
                                          &s.At(r, at), &s.At(r, at) + size);
  return rises * 10 >= (s.Count() - 1) * 8;
}

// Whether the sign nibble in column `c` is F in every record.
bool UnsignedPacked(const RecordSample& s, uint32_t c) {
  for (size_t r = 0; r < s.Count(); ++r)
    if ((s.At(r, c) & 0x0F) != 0x0F) return false;
  return s.Count() > 0;
}

// Whether the 4-byte numbers at `at` are 0 or a date written as YYYYMMDD
// (years 1900..2099) in every record, and mostly not 0.
bool YearMonthDays(const RecordSample& s, uint32_t at) {
  size_t set = 0;
  for (size_t r = 0; r < s.Count(); ++r) {
    const uint32_t value = LoadU32(&s.At(r, at));
    if (value == 0) continue;
    const uint32_t year = value / 10000, month = value / 100 % 100, day = value % 100;
    if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31)
      return false;
    ++set;
  }
  return set * 2 >= s.Count() && s.Stats(at).distinct >= std::min<size_t>(5, s.Count());
}

// Whether the ASCII digits at `at` are 8 of a date written as YYYYMMDD
// (or all zero) in every record.
bool TextDates(const RecordSample& s, uint32_t at, uint32_t size) {
  if (size != 8) return false;
  for (size_t r = 0; r < s.Count(); ++r) {
    uint32_t value = 0;
    for (uint32_t k = 0; k < 8; ++k) value = value * 10 + (s.At(r, at + k) - '0');
    const uint32_t year = value / 10000, month = value / 100 % 100, day = value % 100;
    if (value != 0 &&
        (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31))
      return false;
  }
  return true;
}

}  // namespace

// A number's higher bytes are 0 at least as often as its lower ones: a
// byte that is 0 in far fewer records than the one below it is the low
// byte of another number.
bool ZerosRiseWithByte(const RecordSample& s, uint32_t at, uint32_t size) {
  for (uint32_t k = 1; k < size; ++k)
    if (s.Stats(at + k).zeros + s.Count() / 10 < s.Stats(at + k - 1).zeros) return false;
  return true;
}

// Digit bytes up to a byte whose low nibble is a sign in every record.
// The places cannot be seen in the bytes. A packed decimal of several
// digits in a business record is far more often money with two places than
// a whole count of cents, so such a field gets two, unless its values rise
// record by record as numbers that count records do. A sign nibble F in
// every record is a field without a sign.
FieldCandidate GuessPacked(const RecordSample& s, uint32_t at, uint32_t end) {
  for (uint32_t c = at; c < end && c - at < 16; ++c) {
    if (s.Stats(c).sign_last) {
      const uint32_t size = c - at + 1;
      if (size < 2 && s.Stats(c).distinct < 2) return {};
      const uint32_t digits = size * 2 - 1;
      const bool money = digits >= 3 && !RisesByRecord(s, at, size);
      const std::string shape = std::to_string(digits) + (money ? ",2)" : ")");
      return {"AMOUNT",
              "packed-decimal(" + shape + (UnsignedPacked(s, c) ? " unsigned" : ""), size,
              size >= 2 ? 0.9 : 0.6,
              money ? "2 decimal places assumed (money): the bytes cannot show them"
                    : "decimal places cannot be seen in the bytes"};
    }
    if (!s.Stats(c).bcd) return {};
  }
  return {};
}

// A number's digits are zero the more often the higher they stand, so a
// digit that is mostly zero right after one that mostly is not starts
// another number, when that number's units digit varies (round amounts
// have trailing zeros, not leading ones) and the digit before takes a few
// values (a constant digit of a rising number may stand before zeros).
uint32_t PackedNumberStart(const RecordSample& s, uint32_t at, uint32_t end) {
  if (s.Count() < 20 || end - at < 2) return at;
  const uint32_t sign = end - 1;
  if (s.AtLeast(s.Stats(sign).zero_high_nibbles, 0.5)) return at;
  for (uint32_t b = sign; b > at; --b) {
    const ColumnStats& before = s.Stats(b - 1);
    const ColumnStats& first = s.Stats(b);
    if (before.distinct_low_nibbles >= 3 && !s.AtLeast(before.zero_low_nibbles, 0.5) &&
        s.AtLeast(first.zero_high_nibbles, 0.8) &&
        first.zero_high_nibbles >= before.zero_low_nibbles + 4 * s.Count() / 10)
      return b;
  }
  return at;
}

// ASCII digits; a second number starts where a column that varies is
// followed by one of leading zeros.
FieldCandidate GuessUnpacked(const RecordSample& s, uint32_t at, uint32_t end) {
  uint32_t c = at;
  while (c < end && c - at < 31 && s.Stats(c).digit) {
    if (c > at + 1 && s.Stats(c - 1).distinct >= 5 &&
        MostlyZero(s, s.Stats(c).zero_digits))
      break;
    ++c;
  }
  // Text does not start with a blank: when the text after the digits does
  // in some record, its first column was the last digit, a number of one
  // digit that text starts with ("7 Mill Lane").
  if (c < end && c - at > 2 && s.Stats(c).printable && s.Stats(c).blank_before_text > 0)
    --c;
  if (c - at < 2) return {};
  // Seven digits or more that neither count records nor are dates are
  // money more often than anything else: two places, as for packed ones.
  const uint32_t size = c - at;
  const bool money = size >= 7 && !RisesByRecord(s, at, size) && !TextDates(s, at, size);
  return {"NUMBER", "unpacked-decimal(" + std::to_string(size) + (money ? ",2)" : ")"),
          size, 0.85,
          money ? "2 decimal places assumed (money): the bytes cannot show them" : ""};
}

FieldCandidate GuessReal(const RecordSample& s, uint32_t at, uint32_t end,
                         uint32_t size) {
  if (at + size > end) return {};
  size_t nonzero = 0;
  for (size_t r = 0; r < s.Count(); ++r) {
    uint8_t bytes[8];
    for (uint32_t k = 0; k < size; ++k) bytes[k] = s.At(r, at + k);
    const double value = LoadReal(bytes, size);
    if (!PlausibleReal(value)) return {};
    nonzero += value != 0;
  }
  // A real's low mantissa bytes vary; its exponent byte (the last) rarely
  // stays 0 when the value is not 0. A field that is mostly empty still
  // shows a few values, and small integers read as reals are never
  // plausible ones. A real8 of whole numbers or halves has a low half of
  // zeros in every record.
  if (nonzero < std::min<size_t>(3, s.Count()) || s.Stats(at + size - 1).zero) return {};
  const bool whole = size == 8 && s.Stats(at).zero && s.Stats(at + 1).zero &&
                     s.Stats(at + 2).zero && s.Stats(at + 3).zero;
  if (s.Stats(at).distinct < 2 && s.Stats(at + 1).distinct < 2 && !whole) return {};
  // Values that vary while their exponent and top mantissa bits never do
  // are rare; two constant printable bytes are more likely text.
  const ColumnStats& top = s.Stats(at + size - 1);
  if (top.distinct == 1 && top.printable && s.Stats(at + size - 2).distinct == 1)
    return {};
  return {"REAL", size == 4 ? "real4" : "real8", size, 0.7, ""};
}

// An integer of `size` bytes whose top byte varies least: 0 or 0xFF
// (sign extension) in most records while the low byte varies.
FieldCandidate GuessInteger(const RecordSample& s, uint32_t at, uint32_t end,
                            uint32_t size) {
  if (at + size > end) return {};
  const ColumnStats& top = s.Stats(at + size - 1);
  if (top.distinct > 8 || s.Stats(at).distinct < 2) return {};
  // Variety falls from the low byte to the high one (give or take the
  // chance of a small sample); a pair of shorts has a lively low byte in
  // the middle.
  for (uint32_t k = 1; k < size; ++k)
    if (s.Stats(at + k).distinct > 2 * s.Stats(at + k - 1).distinct + 2) return {};
  if (!ZerosRiseWithByte(s, at, size)) return {};
  if (size == 4 && HoldsShortSign(s, at + 1) && !SignExtended(s, at + 1)) return {};
  bool negative = false;
  for (size_t r = 0; r < s.Count(); ++r) {
    const uint8_t high = s.At(r, at + size - 1);
    if (high > 0x0F && high < 0xF0) return {};
    negative |= high >= 0x80;
  }
  static const std::map<uint32_t, std::pair<const char*, const char*>> kNames = {
      {2, {"short", "ushort"}}, {4, {"long", "ulong"}}};
  const auto& names = kNames.at(size);
  if (size == 4 && !negative) {
    if (YearMonthDays(s, at))
      return {"DATE", names.second, 4, 0.6, "dates as YYYYMMDD numbers"};
    if (InRangeNotRising(s, at, kFirstDay, kLastDay))
      return {"DATE", "date", 4, 0.5,
              "day counts of the years 1900..2099 if day 1 is 1800-12-28: set day1 to "
              "see dates"};
    if (InRangeNotRising(s, at, kFirstHundredths, kLastHundredths))
      return {
          "TIME", "time", 4, 0.4,
          "hundredths of a second after midnight, it seems: set unit=0.01s to see times"};
  }
  return {"NUM", negative ? names.first : names.second, size, 0.6, ""};
}

bool LivelyColumns(const RecordSample& s, uint32_t at, uint32_t end, uint32_t count) {
  if (at + count > end || s.Count() < 20) return false;
  const size_t lively = std::min<size_t>(s.Count(), 256) / 3;
  for (uint32_t k = 0; k < count; ++k)
    if (s.Stats(at + k).distinct < lively) return false;
  return true;
}

}  // namespace q9dos
