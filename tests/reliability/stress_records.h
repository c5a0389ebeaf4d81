// The records that the shared-file stress tests write, and the count of what
// a file holds of them. A record names its writer and sequence number and
// carries a checksum of both; its filler is drawn from the checksum too, so
// a record that another write overwrote in part, or that two writes mixed,
// no longer reads as a whole record of anyone.
#ifndef Q9_TESTS_RELIABILITY_STRESS_RECORDS_H_
#define Q9_TESTS_RELIABILITY_STRESS_RECORDS_H_

#include <cstdint>
#include <string>

namespace q9dos {

// The shortest record the format fits in.
constexpr uint32_t kMinStressRecordLen = 24;

// Record `sequence` (0-based) of `writer`, `record_len` bytes.
std::string MakeRecord(int writer, int sequence, uint32_t record_len);

// What a run of records holds, against `writers` writers of `each` records.
struct RecordTally {
  int intact = 0;        // whole records, each counted once
  int lost = 0;          // expected records not found whole
  int torn = 0;          // record-sized pieces that are no whole record,
                         // a short piece at the end included
  int duplicated = 0;    // whole records found again
  int out_of_order = 0;  // whole records behind a later one of their writer

  // "40000 intact, 0 lost, 0 torn, 0 duplicated, 0 out of order".
  std::string Summary() const;
  // Every one of `expected` records there once, whole and in order.
  bool Clean(int expected) const;
};

RecordTally TallyRecords(const std::string& bytes, uint32_t record_len, int writers,
                         int each);

// The counter record that lock holders increment, and its value (-1 when
// `record` is not a counter record).
std::string CounterRecord(int value, uint32_t record_len);
int CounterValue(const std::string& record);

}  // namespace q9dos

#endif  // Q9_TESTS_RELIABILITY_STRESS_RECORDS_H_
