// Which 1-based byte positions the C library passes to the driver: the
// driver's positions are 32-bit, and writes go only where a record starts.
#ifndef Q9_CAPI_RECORD_POSITIONS_H_
#define Q9_CAPI_RECORD_POSITIONS_H_

#include <cstdint>
#include <string>

namespace q9dos {

// The last byte position the driver reaches.
constexpr uint64_t kLastDriverPosition = UINT32_MAX;

// Throws RecordError(87), naming the file `name`, what was being done and
// the position, when `position` is 0 or beyond kLastDriverPosition.
void RequireDriverPosition(const std::string& name, const std::string& doing,
                           uint64_t position);

// As RequireDriverPosition, and also when no record of `record_size` bytes
// starts at `position` ((position - 1) is no multiple of it) or the record
// would end beyond kLastDriverPosition.
void RequireRecordStart(const std::string& name, const std::string& doing,
                        uint64_t position, uint32_t record_size);

// "put at position 151": what a write or read at `position` does.
std::string AtPosition(const char* what, uint64_t position);

}  // namespace q9dos

#endif  // Q9_CAPI_RECORD_POSITIONS_H_
