// Files shaped like the ones businesses keep, with their true layout, to
// measure `q9dos guess` on data it was not tuned on. A seed gives one file:
// a record of 16 to 4,096 bytes made of the fields such files hold (names,
// cities, streets and codes of realistic lengths, upper-case codes,
// mostly-empty texts, addresses and net/tax/gross totals as groups, twelve
// monthly amounts or counts, decimals side by side, dates as day numbers,
// YYYYMMDD integers and 8-digit text, times, years, flags, status codes,
// counters that are mostly zero, money as packed decimals with two places,
// signed or not, unpacked decimals and 8-byte reals, quantities with three
// places, percentages as 4-byte reals, filler and a deleted-record marker)
// and 10 to 100,000 records. Text fields keep bytes of an earlier, longer
// value after their terminating zero or their blanks, as programs that
// overwrite a buffer leave them.
//
// Numbers are written through the record library's encoder; text bytes are
// written directly, since the encoder would clear what an earlier value left.
#ifndef Q9_BENCH_GUESS_REALISTIC_LAYOUT_H_
#define Q9_BENCH_GUESS_REALISTIC_LAYOUT_H_

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "layout/codec/record_layout.h"

namespace q9dos {

// What a field holds, which decides its values.
enum class Content {
  kDeletedMark,  // ' ' or '*', a byte 0 or 0xFF: a deleted record now and then
  kId,           // rising record numbers
  kFirstName,    // first names
  kSurname,      // surnames
  kFullName,     // "Maria Lopez"
  kCompany,      // "Nordic Timber Ltd"
  kCity,         // city names
  kStreet,       // "14 Mill Lane"
  kPostCode,     // "4021", "SW1A 2AA", "75008"
  kCountry,      // "DE", "FR": two upper-case letters
  kCode,         // "AB-1234", one form per field
  kStatusText,   // "A", "I", "C"; "ACT", "HLD"
  kComment,      // mostly empty free text
  kDayNumber,    // a date as a count of days
  kYmdNumber,    // a date as the integer 20240131
  kYmdText,      // a date as the text 20240131
  kTimeCount,    // a time of day as the host counts it
  kYear,         // 1950..2026 as a 2-byte integer
  kFlag,         // 0/1, or two or three values
  kStatusByte,   // 1..6, a few of them common
  kCounter,      // mostly zero
  kCount,        // small counts
  kMoney,        // amounts with two places
  kNet,          // a totals group: net, tax on it, and their sum
  kTax,
  kGross,
  kQuantity,     // three places
  kPercent,      // 19, 7.5, 0.25 as 4-byte reals
  kMonthAmount,  // an element of twelve monthly amounts
  kMonthCount,   // an element of twelve monthly counts
  kPrice,        // prices side by side
  kFillerBlank,  // reserved bytes, all blanks
  kFillerZero,   // reserved bytes, all zero
};

// A field of the true layout; a group's members follow it.
struct RealField {
  std::string name;
  std::string type;  // as a layout writes it; "group" for a group
  uint32_t elements = 1;
  Content content = Content::kCount;
  uint32_t members = 0;    // a group: how many fields follow inside it
  double leftover = 0;     // text: share of records with an earlier value's bytes
  double empty = 0;        // share of records without a value
  bool negative = false;   // numbers: some below zero
  uint32_t places = 0;     // decimals and money reals
  uint32_t magnitude = 0;  // numbers: largest value, in whole units
  uint32_t form = 0;       // a draw of the field's own (a code's form, ...)
};

class RealisticFile {
 public:
  // The layout and records of `seed`; at most `max_bytes` of records, but
  // at least 10 records.
  RealisticFile(uint32_t seed, size_t max_bytes);

  const std::string& Text() const { return text_; }
  const RecordLayout& Layout() const { return *layout_; }
  uint32_t RecordLength() const { return layout_->RecordSize(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Records() const { return bytes_.size() / RecordLength(); }
  // What column `column` of the layout holds, as "money packed-decimal"
  // for tables of misses; filler columns are those IsFiller says.
  std::string ColumnRole(size_t column) const;
  bool IsFiller(size_t column) const;

 private:
  void WriteRecord(size_t record, std::mt19937& random, uint8_t* bytes);
  void WriteText(const Column& column, const RealField& field, std::mt19937& random,
                 uint8_t* bytes) const;
  std::string NumberText(const RealField& field, const Column& column, size_t record,
                         std::mt19937& random);

  std::vector<RealField> fields_;
  std::vector<size_t> column_field_;  // per column of the layout: its field
  std::string text_;
  std::unique_ptr<RecordLayout> layout_;
  std::vector<uint8_t> bytes_;
  uint32_t id_base_ = 0;
  double net_ = 0, tax_ = 0;  // the totals group of the record being written
};

}  // namespace q9dos

#endif  // Q9_BENCH_GUESS_REALISTIC_LAYOUT_H_
