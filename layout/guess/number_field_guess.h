// Numeric fields at a record offset, guessed from column statistics:
// packed decimals (digit nibbles and a sign nibble in the last byte),
// unpacked decimals (ASCII digits), reals with plausible exponents and
// little-endian integers (their high bytes vary least), dates and times
// among them. Each returns a candidate of size 0 when its type does not
// fit the bytes from `at`, ending by `end`.
#ifndef Q9_LAYOUT_GUESS_NUMBER_FIELD_GUESS_H_
#define Q9_LAYOUT_GUESS_NUMBER_FIELD_GUESS_H_

#include <cstdint>

#include "layout/guess/field_candidate.h"
#include "layout/guess/record_sample.h"

namespace q9dos {

FieldCandidate GuessPacked(const RecordSample& s, uint32_t at, uint32_t end);

// Where the number of a packed decimal guessed over [at, end) starts: `at`,
// or a later byte when the bytes before it belong to another field (a
// small count whose digits are valid nibbles too).
uint32_t PackedNumberStart(const RecordSample& s, uint32_t at, uint32_t end);

FieldCandidate GuessUnpacked(const RecordSample& s, uint32_t at, uint32_t end);

// `size` is 4 or 8.
FieldCandidate GuessReal(const RecordSample& s, uint32_t at, uint32_t end, uint32_t size);

// `size` is 2 or 4; a 4-byte integer may be a date or a time count.
FieldCandidate GuessInteger(const RecordSample& s, uint32_t at, uint32_t end,
                            uint32_t size);

// Whether the `size` bytes from `at` are 0 in more records the higher
// they stand, give or take a tenth of the records, as one number's are.
bool ZerosRiseWithByte(const RecordSample& s, uint32_t at, uint32_t size);

// Whether `count` columns from `at` each take many values: an integer
// whose every byte varies, when nothing else fits.
bool LivelyColumns(const RecordSample& s, uint32_t at, uint32_t end, uint32_t count);

}  // namespace q9dos

#endif  // Q9_LAYOUT_GUESS_NUMBER_FIELD_GUESS_H_
