/*
 * Checks 1-based byte positions before they reach the driver and throws RecordError with 87 and a
 * message that names the file, the action and the reason. RequireRecordStart applies
 * RequireDriverPosition first, then checks the alignment and the end of the record.
 */
#include "capi/record_positions.h"

#include "host/host_errors.h"
#include "layout/base/record_error.h"

namespace q9dos {

namespace {

[[noreturn]] void Refuse(const std::string& name, const std::string& doing,
                         const std::string& why) {
  throw RecordError(kErrInvalidParameter, name + ": " + doing + ": " + why);
}

}  // namespace

void RequireDriverPosition(const std::string& name, const std::string& doing,
                           uint64_t position) {
  if (position == 0) Refuse(name, doing, "positions start at 1");
  if (position > kLastDriverPosition)
    Refuse(name, doing,
           "beyond the driver's positions, which end at " +
               std::to_string(kLastDriverPosition));
}

void RequireRecordStart(const std::string& name, const std::string& doing,
                        uint64_t position, uint32_t record_size) {
  RequireDriverPosition(name, doing, position);
  // With 100-byte records, records start at 1, 101, 201 and so on; position 151 gives (151 - 1) %
  // 100 = 50 and is refused.
  if ((position - 1) % record_size != 0)
    Refuse(name, doing,
           "no record starts there (the " + std::to_string(record_size) +
               "-byte records start at 1, " + std::to_string(uint64_t{record_size} + 1) +
               ", " + std::to_string(2 * uint64_t{record_size} + 1) + ", ...)");
  // The earlier checks bound position by UINT32_MAX, so this 64-bit sum cannot overflow; it checks
  // the record's last byte, position - 1 + record_size.
  if (position - 1 + record_size > kLastDriverPosition)
    Refuse(name, doing,
           "the record would end beyond the driver's positions, which end at " +
               std::to_string(kLastDriverPosition));
}

std::string AtPosition(const char* what, uint64_t position) {
  // "put" and 151 give "put at position 151".
  return std::string(what) + " at position " + std::to_string(position);
}

}  // namespace q9dos
