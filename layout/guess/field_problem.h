// Whether one element of a field holds a value of its type, and if not,
// why: the check behind `q9dos check`.
//
//   PACKED DECIMAL    every digit nibble 0..9, a sign nibble that decoding
//                     takes, a spare leading nibble 0
//   UNPACKED DECIMAL  every byte an ASCII digit
//   REAL4 REAL8       finite, unless NaN and infinity are allowed
//   STRING            printable text: ASCII, or with an encoding a character
//                     of its code page; no control bytes
//   ZSTRING           as STRING, then a terminating zero and only zeros
//                     after it
//   LSTRING           a length byte within the field, the text as STRING,
//                     only zeros after it
//   DATE TIME         with a counting (date_time_text.h): a count that gives
//                     a date or time
//
// Integers, raw bytes (bytes(n)), binary and host types hold any bytes.
#ifndef Q9_LAYOUT_GUESS_FIELD_PROBLEM_H_
#define Q9_LAYOUT_GUESS_FIELD_PROBLEM_H_

#include <cstdint>
#include <string>

#include "runtime/records/descriptor_walker.h"

namespace q9dos {

class TextEncoding;

struct FieldCheckSettings {
  const TextEncoding* encoding = nullptr;  // nullptr: text is ASCII
  bool allow_nonfinite = false;            // NaN and infinity are values
};

// "" when the field.elem_size bytes at `bytes` are a value of the field's
// type; otherwise the problem as a short phrase ("sign nibble 0x3 is not a
// sign", "byte 0x07 at offset 2 is a control byte").
std::string FieldElementProblem(const DescriptorField& field, const uint8_t* bytes,
                                const FieldCheckSettings& settings = {});

// False when FieldElementProblem finds no problem in any bytes of the
// field (integers, raw bytes, ...), so that a check of many records can
// pass over it.
bool FieldMayHoldProblems(const DescriptorField& field,
                          const FieldCheckSettings& settings = {});

}  // namespace q9dos

#endif  // Q9_LAYOUT_GUESS_FIELD_PROBLEM_H_
