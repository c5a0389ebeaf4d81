// The guesser and the field check from arbitrary bytes, checked the way
// q9dos uses them. Shared by the guess and field_check fuzz targets and the
// replay of their stored inputs (fuzz/corpus/guess, fuzz/corpus/field_check).
#ifndef Q9_TESTS_Q9DOS_GUESS_CHECK_H_
#define Q9_TESTS_Q9DOS_GUESS_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace q9dos {

// The bytes are a file. When a record length is found (or, without one,
// with records of 1..16 bytes, at most the input, from the first byte), the guessed
// fields must cover the record in order and their layout text must parse, build a
// RecordLayout of that length and decode every record. An input that starts
// with the byte 0xF7 is instead a recipe for a file of wide records tiled
// from its bytes (guess_check.cc says how), so that short inputs reach wide
// fields and long arrays. Returns what went wrong, or "".
std::string CheckGuessInput(const uint8_t* data, size_t size);

// The bytes are records of a fixed layout with a field of every checked
// type. A field the check passes must decode to a value, not hex, and a
// decimal or string field it faults must decode to hex. Returns what went
// wrong, or "".
std::string CheckFieldInput(const uint8_t* data, size_t size);

}  // namespace q9dos

#endif  // Q9_TESTS_Q9DOS_GUESS_CHECK_H_
