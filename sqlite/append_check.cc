/*
 * Reports why records cannot be appended: first a file that is not a whole number of records, then
 * an end that reaches the size limit. For example, size 100 with five 10-byte records ends at 150.
 */
#include "sqlite/append_check.h"

#include "layout/base/record_fit.h"

namespace q9dos {

std::string AppendProblem(const std::string& file, uint64_t size, uint32_t record_length,
                          uint64_t count, bool shared) {
  const std::string fit = RecordFitProblem(file, size, record_length);
  if (!fit.empty()) return fit + "; no record can be appended after it";
  const uint64_t limit = shared ? uint64_t{1} << 31 : uint64_t{1} << 32;
  const uint64_t end = size + count * record_length;
  // The end must be strictly below the limit, so ending exactly at 2^32 bytes is refused.
  if (end < limit) return "";
  const char* kind = shared ? "a file shared with other programs" : "a file";
  return file + ": appending would take the file to " + std::to_string(end) + " bytes; " +
         kind + " must stay below " + std::to_string(limit) + " bytes";
}

}  // namespace q9dos
