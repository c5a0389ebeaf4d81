#include "layout/field_guess.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cctype>
#include <cstring>
#include <map>

#include "layout/field_codec.h"

namespace {

// What every record has in one column.
struct ColumnStats {
  bool printable = true;  // 0x20..0x7E
  bool digit = true;
  bool space = true;
  bool zero = true;
  bool printable_or_zero = true;
  bool bcd = true;       // both nibbles 0..9
  bool sign_last = true;  // high nibble 0..9, low nibble a sign
  size_t distinct = 0;
};

bool IsSignNibble(unsigned nibble) { return nibble == 0xC || nibble == 0xD || nibble == 0xF; }

class RecordSample {
 public:
  RecordSample(const uint8_t* records, size_t count, uint32_t length)
      : records_(records), count_(count), length_(length), stats_(length) {
    for (uint32_t c = 0; c < length; ++c) {
      ColumnStats& s = stats_[c];
      std::bitset<256> seen;
      for (size_t r = 0; r < count; ++r) {
        const uint8_t b = At(r, c);
        seen.set(b);
        const bool printable = b >= 0x20 && b <= 0x7E;
        s.printable &= printable;
        s.digit &= b >= '0' && b <= '9';
        s.space &= b == ' ';
        s.zero &= b == 0;
        s.printable_or_zero &= printable || b == 0;
        s.bcd &= (b >> 4) <= 9 && (b & 0xF) <= 9;
        s.sign_last &= (b >> 4) <= 9 && IsSignNibble(b & 0xF);
      }
      s.distinct = seen.count();
    }
  }
  const uint8_t& At(size_t record, uint32_t column) const {
    return records_[record * length_ + column];
  }
  const ColumnStats& Stats(uint32_t column) const { return stats_[column]; }
  size_t Count() const { return count_; }
  uint32_t Length() const { return length_; }

 private:
  const uint8_t* records_;
  size_t count_;
  uint32_t length_;
  std::vector<ColumnStats> stats_;
};

struct Candidate {
  std::string kind;  // name prefix
  std::string type;
  uint32_t size = 0;
  double confidence = 0;
  std::string note;
};

// Packed decimal: digit bytes up to a byte whose low nibble is a sign in
// every record.
Candidate Packed(const RecordSample& s, uint32_t at, uint32_t end) {
  for (uint32_t c = at; c < end && c - at < 16; ++c) {
    if (s.Stats(c).sign_last) {
      const uint32_t size = c - at + 1;
      if (size < 2 && s.Stats(c).distinct < 2) return {};
      return {"AMOUNT", "packed-decimal(" + std::to_string(size * 2 - 1) + ")", size,
              size >= 2 ? 0.9 : 0.6, "decimal places cannot be seen in the bytes"};
    }
    if (!s.Stats(c).bcd) return {};
  }
  return {};
}

// Whether column `c` is '0' in nine records of ten: the leading digit of
// a number that is mostly smaller than its field.
bool MostlyZeroDigit(const RecordSample& s, uint32_t c) {
  size_t zeros = 0;
  for (size_t r = 0; r < s.Count(); ++r) zeros += s.At(r, c) == '0';
  return zeros * 10 >= s.Count() * 9;
}

// ASCII digits; a second number starts where a column that varies is
// followed by one of leading zeros.
Candidate Unpacked(const RecordSample& s, uint32_t at, uint32_t end) {
  uint32_t c = at;
  while (c < end && c - at < 31 && s.Stats(c).digit) {
    if (c > at + 1 && s.Stats(c - 1).distinct >= 5 && MostlyZeroDigit(s, c)) break;
    ++c;
  }
  if (c - at < 2) return {};
  return {"NUMBER", "unpacked-decimal(" + std::to_string(c - at) + ")", c - at, 0.85, ""};
}

// Blank-padded text: printable columns, ending after a column that is
// blank in every record where the next one is not.
Candidate Text(const RecordSample& s, uint32_t at, uint32_t end) {
  uint32_t c = at;
  bool letters = false;
  while (c < end && s.Stats(c).printable) {
    letters |= !s.Stats(c).space;
    if (c > at && s.Stats(c - 1).space && !s.Stats(c).space && letters) break;
    ++c;
  }
  if (c - at < 2 || !letters) return {};
  const uint32_t size = std::min<uint32_t>(c - at, 32767);
  return {"TEXT", "string(" + std::to_string(size) + ")", size, 0.8, ""};
}

// Zero-terminated text: in every record printable bytes, a zero, then only
// zeros; the field ends after its last column that is zero in every record.
Candidate ZText(const RecordSample& s, uint32_t at, uint32_t end) {
  // The field ends after the first column that is zero in every record
  // and is followed by one that is not.
  uint32_t c = at;
  while (c < end && c - at < 255 && s.Stats(c).printable_or_zero &&
         !(s.Stats(c).zero && (c + 1 == end || !s.Stats(c + 1).zero)))
    ++c;
  if (c == end || !s.Stats(c).zero || c - at < 1) return {};
  const uint32_t size = c + 1 - at;
  bool text = false;
  for (size_t r = 0; r < s.Count(); ++r) {
    bool ended = false;
    for (uint32_t k = at; k < at + size; ++k) {
      const uint8_t b = s.At(r, k);
      if (ended && b != 0) return {};
      // Blanks before the zero belong to blank-padded text.
      if (b == 0 && !ended && k > at && s.At(r, k - 1) == ' ') return {};
      if (b == 0) ended = true;
      else text = true;
    }
  }
  if (!text) return {};
  return {"TEXT", "zstring(" + std::to_string(size) + ")", size, 0.8, ""};
}

// Length byte and text: in every record the byte counts printable bytes
// that follow it, then zeros.
Candidate LText(const RecordSample& s, uint32_t at, uint32_t end) {
  uint32_t longest = 0;
  for (size_t r = 0; r < s.Count(); ++r) longest = std::max<uint32_t>(longest, s.At(r, at));
  if (longest == 0 || at + 1 + longest > end) return {};
  uint32_t size = 1 + longest;
  while (at + size < end && size < 256 && s.Stats(at + size).zero) ++size;
  if (at + size < end && s.Stats(at + size - 1).zero == false && size > 1 + longest) return {};
  // A length byte that never changes and reads as a character is more
  // likely the first letter of blank-padded text.
  if (s.Stats(at).distinct < 2 && longest >= 0x20) return {};
  for (size_t r = 0; r < s.Count(); ++r) {
    const uint32_t count = s.At(r, at);
    // Text that ends in a blank is padded, not counted.
    if (count > 0 && s.At(r, at + count) == ' ') return {};
    for (uint32_t k = 1; k < size; ++k) {
      const uint8_t b = s.At(r, at + k);
      if (k <= count ? (b < 0x20 || b > 0x7E) : b != 0) return {};
    }
  }
  return {"TEXT", "lstring(" + std::to_string(size) + ")", size, 0.85, ""};
}

bool PlausibleReal(double value) {
  if (!std::isfinite(value)) return false;
  const double magnitude = std::fabs(value);
  return magnitude == 0 || (magnitude >= 1e-6 && magnitude <= 1e12);
}

Candidate Real(const RecordSample& s, uint32_t at, uint32_t end, uint32_t size) {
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
  // plausible ones.
  if (nonzero < std::min<size_t>(3, s.Count()) || s.Stats(at + size - 1).zero) return {};
  if (s.Stats(at).distinct < 2 && s.Stats(at + 1).distinct < 2) return {};
  return {"REAL", size == 4 ? "real4" : "real8", size, 0.7, ""};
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

// An integer of `size` bytes whose top byte varies least: 0 or 0xFF
// (sign extension) in most records while the low byte varies.
Candidate Integer(const RecordSample& s, uint32_t at, uint32_t end, uint32_t size) {
  if (at + size > end) return {};
  const ColumnStats& top = s.Stats(at + size - 1);
  if (top.distinct > 8 || s.Stats(at).distinct < 2) return {};
  // Variety falls from the low byte to the high one (give or take the
  // chance of a small sample); a pair of shorts has a lively low byte in
  // the middle.
  for (uint32_t k = 1; k < size; ++k)
    if (s.Stats(at + k).distinct > 2 * s.Stats(at + k - 1).distinct + 2) return {};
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
    if (InRangeNotRising(s, at, kFirstDay, kLastDay))
      return {"DATE", "date", 4, 0.5,
              "day counts of the years 1900..2099 if day 1 is 1800-12-28: set day1 to see dates"};
    if (InRangeNotRising(s, at, kFirstHundredths, kLastHundredths))
      return {"TIME", "time", 4, 0.4,
              "hundredths of a second after midnight, it seems: set unit=0.01s to see times"};
  }
  return {"NUM", negative ? names.first : names.second, size, 0.6, ""};
}

Candidate Raw(const RecordSample& s, uint32_t at, uint32_t end) {
  (void)s;
  return {"RAW", "string(" + std::to_string(end - at) + ")", end - at, 0.3,
          "raw bytes, shown as hex:"};
}

Candidate OneByte(const RecordSample& s, uint32_t at) {
  return {"BYTE", "byte", 1, s.Stats(at).distinct > 1 ? 0.4 : 0.3,
          s.Stats(at).distinct > 1 ? "" : "constant"};
}

// Whether `count` columns from `at` each take many values: an integer
// whose every byte varies, when nothing else fits.
bool LivelyColumns(const RecordSample& s, uint32_t at, uint32_t end, uint32_t count) {
  if (at + count > end || s.Count() < 20) return false;
  const size_t lively = std::min<size_t>(s.Count(), 256) / 3;
  for (uint32_t k = 0; k < count; ++k)
    if (s.Stats(at + k).distinct < lively) return false;
  return true;
}

// The best field starting at `at`, ending by `end`.
Candidate BestAt(const RecordSample& s, uint32_t at, uint32_t end) {
  // ASCII digits are valid packed nibbles too; a run of them is text digits.
  if (Unpacked(s, at, end).size == 0) {
    const Candidate packed = Packed(s, at, end);
    if (packed.size != 0) return packed;
  }
  Candidate lstring = LText(s, at, end);
  if (lstring.size != 0) return lstring;
  // Blank-padded text unless it runs into a terminating zero.
  const Candidate text = Text(s, at, end);
  const Candidate ztext = ZText(s, at, end);
  const uint32_t text_end = at + text.size;
  const bool runs_into_zero = text.size == 0 || (text_end < end && !s.Stats(text_end).printable &&
                                                 s.Stats(text_end).printable_or_zero);
  const Candidate digits = Unpacked(s, at, end);
  if (ztext.size != 0 && runs_into_zero && ztext.size > digits.size) return ztext;
  if (digits.size != 0) return digits;
  if (text.size != 0) return text;
  for (uint32_t size : {8u, 4u}) {
    Candidate c = Real(s, at, end, size);
    if (c.size != 0) return c;
  }
  for (uint32_t size : {4u, 2u}) {
    Candidate c = Integer(s, at, end, size);
    if (c.size != 0) return c;
  }
  if (LivelyColumns(s, at, end, 4)) return {"NUM", "ulong", 4, 0.3, "bytes that vary alike"};
  return OneByte(s, at);
}

// The best field at `at`, unless the next byte starts length-prefixed text:
// then the field before it ends here, and its length byte is not taken in.
Candidate Best(const RecordSample& s, uint32_t at, uint32_t end) {
  const Candidate best = BestAt(s, at, end);
  if (best.size > 1 && best.type.rfind("lstring", 0) != 0 && LText(s, at + 1, end).size != 0)
    return OneByte(s, at);
  return best;
}

bool SameKind(const GuessedField& a, const GuessedField& b) {
  return !a.pinned && !b.pinned && a.type == b.type && a.size == b.size && a.elements == 1 &&
         b.elements == 1 && a.note == b.note;
}

// Runs of equal fields become one: constant bytes a raw string, other
// runs of three or more an array.
std::vector<GuessedField> MergeRuns(const std::vector<GuessedField>& fields) {
  std::vector<GuessedField> merged;
  std::map<std::string, int> numbers;
  for (size_t i = 0; i < fields.size();) {
    size_t j = i + 1;
    while (j < fields.size() && SameKind(fields[i], fields[j])) ++j;
    GuessedField field = fields[i];
    const uint32_t run = static_cast<uint32_t>(j - i);
    if (field.note == "constant" && run > 1) {
      field.type = "string(" + std::to_string(run) + ")";
      field.size = run;
      field.name = "RAW";
      field.note = "constant bytes, shown as hex: when not text";
    } else if (run >= 3 && !field.pinned) {
      field.elements = run;
      field.note = "array of " + std::to_string(run);
      j = i + run;
    } else {
      j = i + 1;
    }
    if (!field.pinned) {
      std::string kind = field.name;
      while (!kind.empty() && isdigit(static_cast<unsigned char>(kind.back()))) kind.pop_back();
      field.name = kind + std::to_string(++numbers[kind]);
    }
    merged.push_back(field);
    i = j;
  }
  return merged;
}

}  // namespace

std::vector<GuessedField> GuessFields(const uint8_t* records, size_t count, uint32_t length,
                                      const std::vector<GuessedField>& pinned) {
  const RecordSample sample(records, count, length);
  std::vector<GuessedField> pins = pinned;
  std::sort(pins.begin(), pins.end(),
            [](const GuessedField& a, const GuessedField& b) { return a.offset < b.offset; });
  std::vector<GuessedField> fields;
  std::map<std::string, int> numbers;
  size_t next_pin = 0;
  uint32_t at = 0;
  while (at < length) {
    if (next_pin < pins.size() && pins[next_pin].offset == at) {
      fields.push_back(pins[next_pin]);
      at += pins[next_pin++].size;
      continue;
    }
    const uint32_t end = next_pin < pins.size() ? pins[next_pin].offset : length;
    Candidate c = count == 0 ? Raw(sample, at, end) : Best(sample, at, end);
    GuessedField field;
    field.type = c.type;
    field.offset = at;
    field.size = c.size;
    field.confidence = c.confidence;
    field.note = c.note;
    field.name = c.kind + std::to_string(++numbers[c.kind]);
    fields.push_back(field);
    at += c.size;
  }
  return MergeRuns(fields);
}
