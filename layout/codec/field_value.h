// One element of a field as a typed value, read from and written to its
// bytes directly, without going through text: integers, reals and exact
// decimals (as a count of the field's smallest unit).
//
// What each field type gives:
//   BYTE SHORT USHORT LONG ULONG DATE TIME   integers (a date or time is its
//                                            day or time count)
//   REAL4 REAL8                              reals
//   PACKED/UNPACKED DECIMAL                  decimals: units and places
//   STRING ZSTRING LSTRING                   text (field_codec.h); a string
//                                            marked raw, bytes
//   anything else, and a type whose element  bytes
//   size is not its type's
//
// A write stores the value exactly or not at all: a value the field cannot
// hold is refused with the reason, and the element's bytes stay as they
// were.
#ifndef Q9_LAYOUT_CODEC_FIELD_VALUE_H_
#define Q9_LAYOUT_CODEC_FIELD_VALUE_H_

#include <cstdint>
#include <string>

#include "layout/codec/field_traits.h"
#include "runtime/records/descriptor_walker.h"

namespace q9dos {

// How a read went: the value, bytes that are no value of the field's type
// (a bad packed nibble, a digit byte that is no digit), or a value too large
// for the type asked for.
enum class ReadStatus { kValue, kInvalidBytes, kOutOfRange };

// An integer field, or a decimal field as its count of units (the value
// times 10^places).
ReadStatus ReadUnits(const DescriptorField& field, const uint8_t* bytes, int64_t* units);
// Any numeric field as a double: a decimal rounded to the nearest double.
ReadStatus ReadDouble(const DescriptorField& field, const uint8_t* bytes, double* value);

// Writes `units` into an integer field or a decimal field (as a count of
// its smallest unit). Returns "" or why the field cannot hold it.
std::string WriteUnits(const DescriptorField& field, int64_t units, uint8_t* bytes);
// Writes `value` into a numeric field: a real as the nearest real of its
// size (refusing one too large for a 4-byte real), an integer or decimal
// only when the value is one the field holds exactly (its shortest decimal
// text has no more places than the field). Returns "" or why not.
std::string WriteDouble(const DescriptorField& field, double value, uint8_t* bytes);

// The double of the fewest significant digits that read back as the
// single: 0.1 for the single nearest 0.1, not its binary value widened
// (0.10000000149011612). A 4-byte real is this value on every surface.
double ShownSingle(float value);
// The value of a real field's element: a 4-byte real as ShownSingle.
double RealValue(const uint8_t* bytes, uint32_t size);

// The shortest decimal text that reads back as `value` ("0.1", "1e+300").
std::string ShortestDoubleText(double value);

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_FIELD_VALUE_H_
