// Records of a file without a layout, with what every record has in each
// column: the statistics the field guesser reads types and boundaries from.
#ifndef Q9_LAYOUT_GUESS_RECORD_SAMPLE_H_
#define Q9_LAYOUT_GUESS_RECORD_SAMPLE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace q9dos {

// What the records have in one column. The flags hold in every record;
// the counts are of records.
struct ColumnStats {
  bool printable = true;  // 0x20..0x7E
  bool digit = true;
  bool space = true;
  bool zero = true;
  bool printable_or_zero = true;
  bool bcd = true;        // both nibbles 0..9
  bool sign_last = true;  // high nibble 0..9, low nibble a sign
  size_t distinct = 0;
  size_t distinct_low_nibbles = 0;
  size_t blanks = 0;
  size_t zeros = 0;
  size_t digits = 0;
  size_t zero_digits = 0;  // '0'
  size_t zero_high_nibbles = 0;
  size_t zero_low_nibbles = 0;
  // A blank here and a printable non-blank byte next: text cannot start here.
  size_t blank_before_text = 0;
  // Two blanks before and a printable non-blank byte here: text that
  // starts here after another one's padding.
  size_t text_after_blanks = 0;
  // Of those, a lower-case letter: the middle of a word an earlier, longer
  // value left after a shorter one's blanks, not the start of a field.
  size_t lower_after_blanks = 0;
};

bool IsSignNibble(unsigned nibble);

class RecordSample {
 public:
  // `records` holds `count` records of `length` bytes.
  RecordSample(const uint8_t* records, size_t count, uint32_t length);

  const uint8_t& At(size_t record, uint32_t column) const {
    return records_[record * length_ + column];
  }
  const ColumnStats& Stats(uint32_t column) const { return stats_[column]; }
  size_t Count() const { return count_; }
  uint32_t Length() const { return length_; }
  // Whether `part` records of the sample are at least `share` of them.
  bool AtLeast(size_t part, double share) const {
    return static_cast<double>(part) >= share * static_cast<double>(count_);
  }

 private:
  const uint8_t* records_;
  size_t count_;
  uint32_t length_;
  std::vector<ColumnStats> stats_;
};

}  // namespace q9dos

#endif  // Q9_LAYOUT_GUESS_RECORD_SAMPLE_H_
