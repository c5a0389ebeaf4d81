// The records of the soak: 64 bytes of printable text that name their
// writer, their sequence number among that writer's appends and how many
// times they were updated in place, with a checksum of all three. The rest
// of the record is filler drawn from the checksum, so a record that two
// writes mixed, or that a write left half done, no longer reads as whole.
//
//   W003S0000123V0000005C1A2B3C4D<filler, 35 hex digits>
//
// The layout (kSoakLayout) cuts it into text columns, so the record comes
// back whole from q9dos export and from SQL by joining a row's cells.
#ifndef Q9_TESTS_SOAK_SOAK_RECORD_H_
#define Q9_TESTS_SOAK_SOAK_RECORD_H_

#include <cstdint>
#include <string>

namespace q9dos {

constexpr uint32_t kSoakRecordLen = 64;

// The layout file of the soak's records, for q9dos and SQL.
extern const char kSoakLayout[];

struct SoakRecord {
  int writer = 0;
  int sequence = 0;
  int version = 0;
};

std::string MakeSoakRecord(const SoakRecord& record);

// The record in `bytes` when they are one whole record, else false.
bool ReadSoakRecord(const std::string& bytes, SoakRecord* record);

}  // namespace q9dos

#endif  // Q9_TESTS_SOAK_SOAK_RECORD_H_
