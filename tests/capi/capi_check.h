// Arbitrary bytes through the C API, as a layout text and record bytes.
// Shared by the capi fuzz target and the replay of its stored inputs
// (fuzz/corpus/capi).
#ifndef Q9_TESTS_CAPI_CAPI_CHECK_H_
#define Q9_TESTS_CAPI_CAPI_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace q9dos {

// Input: byte 0 picks a column, byte 1 the length N (below 32) of the text
// that follows it, which is set into that column; then a layout text up to
// the first zero byte, then the bytes of up to three records (repeated to
// fill them). A layout must parse or be refused with 13 and a sentence.
// Every column reports its information; every read either delivers or
// fails with 13, 87 or 122; a refused set leaves the record as it was; and
// a batch read of a file of those records gives what reading each field
// gives. Returns what went wrong, or "".
std::string CheckCapiInput(const uint8_t* data, size_t size);

}  // namespace q9dos

#endif  // Q9_TESTS_CAPI_CAPI_CHECK_H_
