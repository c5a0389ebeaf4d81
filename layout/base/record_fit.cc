/*
 * Reports a file whose size leaves a partial record at its end.
 */
#include "layout/base/record_fit.h"

namespace q9dos {

std::string RecordFitProblem(const std::string& file, uint64_t size,
                             uint32_t record_length) {
  // A zero length counts as fitting, which also avoids dividing by zero; 301 bytes of 150-byte
  // records leave 1 byte, at position 301.
  if (record_length == 0) return "";
  const uint64_t tail = size % record_length;
  if (tail == 0) return "";
  return file + ": " + std::to_string(size) + " bytes are not a whole number of " +
         std::to_string(record_length) + "-byte records (the last record, at position " +
         std::to_string(size - tail + 1) + ", has " + std::to_string(tail) +
         (tail == 1 ? " byte)" : " bytes)");
}

}  // namespace q9dos
