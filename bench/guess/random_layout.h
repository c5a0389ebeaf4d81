// Random record layouts with real-looking values, to measure how well
// `q9dos guess` finds a layout from the bytes alone. A seed gives one
// layout: fields of every type the guesser knows (blank-padded,
// zero-terminated and length-prefixed text, packed and unpacked decimals,
// byte, short, ushort, long, ulong, real4, real8, date, time), arrays of
// them and groups around them, each field with a role that decides its
// values: names, streets, codes, amounts, counts, rising numbers, rates,
// dates, times, and fields that are mostly empty. The records are written
// through the record library's own encoder, as `q9dos import` writes them.
#ifndef Q9_BENCH_GUESS_RANDOM_LAYOUT_H_
#define Q9_BENCH_GUESS_RANDOM_LAYOUT_H_

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "layout/codec/record_layout.h"

namespace q9dos {

// What a field's values look like.
enum class ValueRole {
  kName,     // first names, surnames, cities
  kStreet,   // "12 Station Street"
  kCode,     // "AB-1234", fixed form
  kSparse,   // empty or zero in most records
  kAmount,   // money, some negative
  kCount,    // small counts
  kRising,   // numbers that rise by record (ids)
  kRate,     // 0.05, 0.125, ...
  kMeasure,  // any real number
  kDate,     // day counts of recent years
  kTime,     // hundredths of a second in business hours
  kFlag,     // 0..3
  kWide,     // anything the type holds
};

// One field of a generated layout (a group's members follow it).
struct RandomField {
  std::string name;
  std::string type;  // as a layout writes it: "packed-decimal(9,2)"
  uint32_t elements = 1;
  ValueRole role = ValueRole::kWide;
  bool negative = false;  // some values below zero
  bool unsigned_packed = false;
  uint32_t group_members = 0;  // a group: how many fields follow inside it
  uint32_t rising_base = 0;    // kRising: the first record's value
  uint32_t scale = 0;          // a draw of the field's own: widths, largest counts
};

class RandomLayout {
 public:
  // The layout of `seed`.
  explicit RandomLayout(uint32_t seed);

  const std::string& Text() const { return text_; }
  const RecordLayout& Layout() const { return *layout_; }
  uint32_t RecordLength() const { return layout_->RecordSize(); }

  // `count` records, one after another, their values drawn from `random`.
  std::vector<uint8_t> Records(size_t count, std::mt19937& random) const;

 private:
  void WriteValue(size_t column, size_t record, std::mt19937& random,
                  uint8_t* bytes) const;

  std::vector<RandomField> fields_;
  std::vector<size_t> column_field_;  // per column of the layout: its field
  std::string text_;
  std::unique_ptr<RecordLayout> layout_;
};

}  // namespace q9dos

#endif  // Q9_BENCH_GUESS_RANDOM_LAYOUT_H_
