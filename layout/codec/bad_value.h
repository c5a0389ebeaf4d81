// The one sentence every surface gives for a value it cannot decode (a
// decimal with a bad digit or sign, an integer beyond the type asked for):
// "c.dat: the record at 151: field BALANCE (PACKED DECIMAL(9,2)): its
// bytes are no value of its type".
#ifndef Q9_LAYOUT_CODEC_BAD_VALUE_H_
#define Q9_LAYOUT_CODEC_BAD_VALUE_H_

#include <cstdint>
#include <string>

#include "layout/codec/record_layout.h"

namespace q9dos {

constexpr char kNoValueOfItsType[] = "its bytes are no value of its type";

std::string BadValueSentence(const std::string& file, uint64_t position,
                             const Column& column,
                             const std::string& why = kNoValueOfItsType);

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_BAD_VALUE_H_
