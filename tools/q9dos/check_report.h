// The report of q9dos check, written as the records are read: each
// problem up to a limit, then per field the count of bad values and their
// first record positions, then a summary. Memory stays bounded whatever
// the number of problems.
//
// Text:
//   record at 151: BALANCE: sign nibble 0x3 is not a sign [00 12 33]
//   FIELD    BAD  FIRST AT
//   BALANCE  1    151
//   customers.dat: 2500 records of 150 bytes: 1 bad value in 1 field
// JSON: one object with "problems", "fields", "short_record" and totals.
#ifndef Q9_TOOLS_Q9DOS_CHECK_REPORT_H_
#define Q9_TOOLS_Q9DOS_CHECK_REPORT_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace q9dos {

class CheckReport {
 public:
  // `columns` names the checked fields; `limit` caps the problems shown
  // one by one (0: no cap).
  CheckReport(std::ostream& out, bool json, std::string file, uint32_t record_length,
              std::vector<std::string> columns, uint64_t limit);

  void Problem(uint32_t position, size_t column, const std::string& problem,
               const uint8_t* bytes, size_t count);
  // The last record has only `got` of the record's bytes.
  void ShortRecord(uint32_t position, uint32_t got);
  // Ends the report after `records` whole records.
  void Finish(uint64_t records);

  bool Clean() const { return bad_values_ == 0 && short_position_ == 0; }

 private:
  struct FieldTally {
    uint64_t bad = 0;
    std::vector<uint32_t> first;  // at most kFirstPositions
  };
  static constexpr size_t kFirstPositions = 5;

  void FinishText(uint64_t records);
  void FinishJson(uint64_t records);

  std::ostream& out_;
  bool json_;
  std::string file_;
  uint32_t record_length_;
  std::vector<std::string> columns_;
  uint64_t limit_;
  std::vector<FieldTally> tallies_;
  uint64_t bad_values_ = 0;
  uint64_t shown_ = 0;
  uint32_t short_position_ = 0;
  uint32_t short_bytes_ = 0;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_CHECK_REPORT_H_
