// Whether records may be appended to a table's file.
//
// The file must be a whole number of records: a record appended after a
// short one would start off the record boundary, where no scan finds it.
// And the appended records must end within the size the open allows: a
// file shared with other programs is read back only while it is shorter
// than 2^31 bytes (the driver then asks the host its length, which must fit
// a signed 32-bit count), any other below 2^32 (positions are 32-bit).
#ifndef Q9_SQLITE_APPEND_CHECK_H_
#define Q9_SQLITE_APPEND_CHECK_H_

#include <cstdint>
#include <string>

namespace q9dos {

// "" or a sentence naming the file and why `count` records of
// `record_length` bytes cannot go after its `size` bytes.
std::string AppendProblem(const std::string& file, uint64_t size, uint32_t record_length,
                          uint64_t count, bool shared);

}  // namespace q9dos

#endif  // Q9_SQLITE_APPEND_CHECK_H_
