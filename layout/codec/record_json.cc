/*
 * Decodes each owned column of a record to text and writes all of them as one JSON line keyed by
 * column name, with IsJsonNumber deciding per value whether it is marked as a number.
 */
#include "layout/codec/record_json.h"

#include <string>
#include <utility>

#include "layout/base/json_lines.h"
#include "layout/codec/field_codec.h"

namespace q9dos {

void WriteRecordJson(const RecordLayout& layout, const std::vector<size_t>& owned,
                     const uint8_t* record, std::ostream& out) {
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<bool> as_number;
  for (size_t c : owned) {
    const Column& column = layout.Columns()[c];
    std::string text = layout.Decode(c, record);
    as_number.push_back(IsJsonNumber(column.field, text));
    values.emplace_back(column.name, std::move(text));
  }
  WriteJsonLine(out, values, as_number);
}

}  // namespace q9dos
