#include "layout/guess/text_field_guess.h"

#include <algorithm>
#include <string>

#include "layout/guess/number_field_guess.h"

namespace q9dos {

namespace {

bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Whether blank-padded text that began at `at` ends before column `c`.
// Text is left-aligned: a field of it starts with a blank only when it is
// empty, and its values are as long as they are, so where one ends shows
// in how the columns change from record to record.
bool TextEndsBefore(const RecordSample& s, uint32_t at, uint32_t c) {
  const ColumnStats& here = s.Stats(c);
  const ColumnStats& before = s.Stats(c - 1);
  // A column blank in every record, then one that is not, unless that is
  // the middle of a word (an earlier value's end, left after the blanks).
  if (before.space && !here.space && here.lower_after_blanks == 0) return true;
  // Text after two blanks in several records, never a blank before text,
  // and never a word's middle.
  if (c >= at + 2 && here.blank_before_text == 0 && here.lower_after_blanks == 0 &&
      here.text_after_blanks >= std::max<size_t>(2, s.Count() / 100))
    return true;
  // Digits in every record after a column that is blank in some: a number.
  if (here.digit && before.blanks > 0 && c + 1 < s.Length() && s.Stats(c + 1).digit)
    return true;
  // Text that no text before it runs into the same way in every record:
  // after a column of digits in every record (the end of a number of
  // fixed width), letters and blanks, never a digit, or a code's prefix,
  // the same letter in every record (which also starts a text after a
  // column that is blank in some records).
  if (here.blank_before_text != 0 || here.space) return false;
  const bool number_ended = before.digit && here.digits == 0;
  if (here.distinct == 1 && IsLetter(s.At(0, c)) && (number_ended || before.blanks > 0))
    return true;
  return number_ended && c + 1 < s.Length() && !s.Stats(c + 1).digit;
}

// Where a text's zero padding ends that may start at `first` and is zero
// in every record up to `padded_end`: before its last zero when a real
// whose low byte is zero in every record fits there.
uint32_t PaddingEnd(const RecordSample& s, uint32_t first, uint32_t padded_end,
                    uint32_t end) {
  if (padded_end <= first || padded_end >= end) return padded_end;
  const uint32_t real_at = padded_end - 1;
  for (uint32_t size : {8u, 4u})
    if (GuessReal(s, real_at, end, size).size != 0) return real_at;
  return padded_end;
}

}  // namespace

FieldCandidate GuessBlankPadded(const RecordSample& s, uint32_t at, uint32_t end) {
  uint32_t c = at;
  bool letters = false;
  while (c < end && s.Stats(c).printable) {
    letters |= !s.Stats(c).space;
    if (c > at && letters && TextEndsBefore(s, at, c)) break;
    ++c;
  }
  if (c - at < 2 || !letters) return {};
  const uint32_t size = std::min<uint32_t>(c - at, 32767);
  return {"TEXT", "string(" + std::to_string(size) + ")", size, 0.8, ""};
}

FieldCandidate GuessZeroTerminated(const RecordSample& s, uint32_t at, uint32_t end) {
  // The terminator is the first column that is zero in every record; the
  // zeros after it are padding.
  uint32_t c = at;
  while (c < end && c - at < 255 && s.Stats(c).printable_or_zero &&
         !(s.Stats(c).zero && (c + 1 == end || !s.Stats(c + 1).zero)))
    ++c;
  if (c == end || !s.Stats(c).zero || c - at < 1) return {};
  uint32_t terminator = at;
  while (!s.Stats(terminator).zero) ++terminator;
  const uint32_t size = PaddingEnd(s, terminator + 1, c + 1, end) - at;
  // Text after the zero is what an earlier, longer value left there (the
  // columns are printable or zero in every record, and the last is zero in
  // all): programs that write a value and its zero over a buffer leave it.
  // It must not be most of what follows the zeros, or the zeros may be the
  // padding of one field and the text the next one.
  bool text = false;
  size_t left_over = 0, after_zero = 0;
  for (size_t r = 0; r < s.Count(); ++r) {
    bool ended = false, left = false;
    for (uint32_t k = at; k < at + size; ++k) {
      const uint8_t b = s.At(r, k);
      left |= ended && b != 0;
      after_zero += ended;
      // Blanks before the zero belong to blank-padded text.
      if (b == 0 && !ended && k > at && s.At(r, k - 1) == ' ') return {};
      if (b == 0)
        ended = true;
      else
        text = true;
    }
    left_over += left;
  }
  if (!text) return {};
  if (left_over == 0)
    return {"TEXT", "zstring(" + std::to_string(size) + ")", size, 0.8, ""};
  if (!s.AtLeast(s.Count() - left_over, 0.3)) return {};
  return {"TEXT", "zstring(" + std::to_string(size) + ")", size, 0.7,
          "bytes after the zero in some records (an earlier value's): export shows "
          "those as hex, check reports them"};
}

FieldCandidate GuessLengthPrefixed(const RecordSample& s, uint32_t at, uint32_t end) {
  uint32_t longest = 0;
  for (size_t r = 0; r < s.Count(); ++r)
    longest = std::max<uint32_t>(longest, s.At(r, at));
  if (longest == 0 || at + 1 + longest > end) return {};
  uint32_t size = 1 + longest;
  while (at + size < end && size < 256 && s.Stats(at + size).zero) ++size;
  if (at + size < end && s.Stats(at + size - 1).zero == false && size > 1 + longest)
    return {};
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
  if (size > 1 + longest) size = PaddingEnd(s, at + 1 + longest, at + size, end) - at;
  return {"TEXT", "lstring(" + std::to_string(size) + ")", size, 0.85, ""};
}

}  // namespace q9dos
