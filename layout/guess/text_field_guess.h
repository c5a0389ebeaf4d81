// Text fields at a record offset, guessed from column statistics:
// blank-padded, zero-terminated and length-prefixed text. Each returns a
// candidate of size 0 when its type does not fit the bytes from `at`,
// ending by `end`.
#ifndef Q9_LAYOUT_GUESS_TEXT_FIELD_GUESS_H_
#define Q9_LAYOUT_GUESS_TEXT_FIELD_GUESS_H_

#include <cstdint>

#include "layout/guess/field_candidate.h"
#include "layout/guess/record_sample.h"

namespace q9dos {

// Printable columns up to where another text or a number starts.
FieldCandidate GuessBlankPadded(const RecordSample& s, uint32_t at, uint32_t end);

// In every record printable bytes, a zero, then only zeros.
FieldCandidate GuessZeroTerminated(const RecordSample& s, uint32_t at, uint32_t end);

// A length byte that counts the printable bytes after it, then zeros.
FieldCandidate GuessLengthPrefixed(const RecordSample& s, uint32_t at, uint32_t end);

}  // namespace q9dos

#endif  // Q9_LAYOUT_GUESS_TEXT_FIELD_GUESS_H_
