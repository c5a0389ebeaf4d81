/*
 * Builds one set of statistics per column over all sampled records, reading the caller's buffer in
 * place through At. Each flag starts true and is ANDed with every record, while each count adds
 * one per matching record.
 */
#include "layout/guess/record_sample.h"

#include <bitset>

namespace q9dos {

namespace {

bool IsPrintable(uint8_t b) { return b >= 0x20 && b <= 0x7E; }
bool IsText(uint8_t b) { return b > 0x20 && b <= 0x7E; }

}  // namespace

bool IsSignNibble(unsigned nibble) {
  // Only C, D and F count as signs here.
  return nibble == 0xC || nibble == 0xD || nibble == 0xF;
}

RecordSample::RecordSample(const uint8_t* records, size_t count, uint32_t length)
    : records_(records), count_(count), length_(length), stats_(length) {
  for (uint32_t c = 0; c < length; ++c) {
    ColumnStats& s = stats_[c];
    std::bitset<256> seen;
    std::bitset<16> low_nibbles;
    for (size_t r = 0; r < count; ++r) {
      const uint8_t b = At(r, c);
      seen.set(b);
      low_nibbles.set(b & 0xF);
      const bool printable = IsPrintable(b);
      s.printable &= printable;
      s.digit &= b >= '0' && b <= '9';
      s.space &= b == ' ';
      s.zero &= b == 0;
      s.printable_or_zero &= printable || b == 0;
      s.bcd &= (b >> 4) <= 9 && (b & 0xF) <= 9;
      s.sign_last &= (b >> 4) <= 9 && IsSignNibble(b & 0xF);
      s.blanks += b == ' ';
      s.zeros += b == 0;
      s.digits += b >= '0' && b <= '9';
      s.zero_digits += b == '0';
      s.zero_high_nibbles += (b >> 4) == 0;
      s.zero_low_nibbles += (b & 0xF) == 0;
      // The check of the next column stays inside the record.
      s.blank_before_text += b == ' ' && c + 1 < length && IsText(At(r, c + 1));
      // Columns 0 and 1 never follow two blanks.
      const bool after_blanks = c >= 2 && At(r, c - 1) == ' ' && At(r, c - 2) == ' ';
      s.text_after_blanks += after_blanks && IsText(b);
      s.lower_after_blanks += after_blanks && b >= 'a' && b <= 'z';
    }
    // The number of different byte values seen in this column.
    s.distinct = seen.count();
    s.distinct_low_nibbles = low_nibbles.count();
  }
}

}  // namespace q9dos
