// A record as one JSON line (layout/base/json_lines.h): its columns that own
// their storage (RecordLayout::OwnedColumns), by name, in layout order.
#ifndef Q9_LAYOUT_CODEC_RECORD_JSON_H_
#define Q9_LAYOUT_CODEC_RECORD_JSON_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "layout/codec/record_layout.h"

namespace q9dos {

// Writes the line, newline included. `owned` is layout.OwnedColumns(),
// passed in so that a caller writing many records finds it once.
void WriteRecordJson(const RecordLayout& layout, const std::vector<size_t>& owned,
                     const uint8_t* record, std::ostream& out);

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_RECORD_JSON_H_
