// The record length of a file without a layout, found from its bytes:
// each candidate length is scored by how often a byte equals the byte one
// record further on (fixed columns of blanks, zeros and high bytes agree
// at the true length and at its multiples), and the smallest length that
// scores as well as the best wins, a divisor of the file size first.
#ifndef Q9_LAYOUT_GUESS_RECORD_LENGTH_GUESS_H_
#define Q9_LAYOUT_GUESS_RECORD_LENGTH_GUESS_H_

#include <cstddef>
#include <cstdint>

namespace q9dos {

struct RecordLengthGuess {
  uint32_t length = 0;    // 0: no record structure found
  double confidence = 0;  // 0..1
};

// `sample` is the file's first `count` bytes, `file_size` its whole size.
RecordLengthGuess GuessRecordLength(const uint8_t* sample, size_t count,
                                    uint64_t file_size);

}  // namespace q9dos

#endif  // Q9_LAYOUT_GUESS_RECORD_LENGTH_GUESS_H_
