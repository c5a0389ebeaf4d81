// Whether a file's size is a whole number of records, and the sentence
// that says where it is not. Writing records through a layout that does
// not fit the file would put every new record at an offset the file's own
// program never reads.
#ifndef Q9_LAYOUT_BASE_RECORD_FIT_H_
#define Q9_LAYOUT_BASE_RECORD_FIT_H_

#include <cstdint>
#include <string>

namespace q9dos {

// "" when `size` bytes are a whole number of `record_length`-byte records
// (an empty file fits every length); otherwise a sentence naming the file,
// its size, the record length and the 1-based position of the short record:
//   "orders.dat: 375014 bytes are not a whole number of 150-byte records
//    (the last record, at position 375001, has 14 bytes)"
std::string RecordFitProblem(const std::string& file, uint64_t size,
                             uint32_t record_length);

}  // namespace q9dos

#endif  // Q9_LAYOUT_BASE_RECORD_FIT_H_
