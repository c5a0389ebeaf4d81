// Typed values of one column as the C API gives and takes them, beyond what
// field_value.h offers: which columns take integers, and decimals as digits
// and a scale.
#ifndef Q9_CAPI_COLUMN_VALUES_H_
#define Q9_CAPI_COLUMN_VALUES_H_

#include <cstdint>
#include <string>

#include "layout/codec/field_value.h"

namespace q9dos {

// An integer column, or a decimal without places.
bool HoldsWholeUnits(const DescriptorField& field);

// Why a read gave no value, as a sentence part.
std::string ReadProblem(ReadStatus status);

struct DecimalDigits {
  std::string digits;  // an optional '-' and the digits without the point
  int32_t scale;       // digits after the point
};

// A decimal or integer column's value; false for bytes that are no value.
bool ReadDecimalDigits(const DescriptorField& field, const uint8_t* bytes,
                       DecimalDigits* value);
// Writes the value `digits` / 10^scale into a decimal or integer column.
// Returns "" or why it is refused; the bytes are then unchanged.
std::string WriteDecimalDigits(const DescriptorField& field, const char* digits,
                               int32_t scale, uint8_t* bytes);

}  // namespace q9dos

#endif  // Q9_CAPI_COLUMN_VALUES_H_
