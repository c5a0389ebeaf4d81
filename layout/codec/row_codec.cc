/*
 * Maps named row values onto the columns of a RecordLayout and writes them into record bytes. The
 * constructor clears one private record, so WriteCleared can later restore a single column's bytes
 * without clearing the whole record. ColumnsOf checks a row's names before anything is written,
 * throwing RecordError prefixed with `where`.
 */
#include "layout/codec/row_codec.h"

#include <cstring>
#include <set>

#include "host/host_errors.h"
#include "layout/base/record_error.h"
#include "layout/codec/field_codec.h"

namespace q9dos {

RowCodec::RowCodec(const RecordLayout& layout)
    : layout_(layout), cleared_(layout.RecordSize()) {
  // cleared_ already has RecordSize() bytes, which is the size Clear expects.
  layout_.Clear(cleared_.data());
}

std::vector<size_t> RowCodec::ColumnsOf(const std::vector<std::string>& names,
                                        const std::string& where) const {
  std::vector<size_t> columns;
  std::set<size_t> seen;
  for (const std::string& name : names) {
    int found;
    try {
      found = layout_.FindColumn(name);
    } catch (const RecordError& e) {
      // Rethrown to keep the host error code while adding `where`, for example when a name fits
      // two columns.
      throw RecordError(e.HostError(), where + ": " + e.what());
    }
    if (found < 0)
      throw RecordError(
          kErrInvalidData,
          where + ": \"" + name +
              "\" is not a field of the layout (its fields: " + WritableNames() + ")");
    const size_t column = static_cast<size_t>(found);
    const std::string unwritable = Unwritable(column);
    if (!unwritable.empty())
      throw RecordError(kErrInvalidData, where + ": field " + name + " " + unwritable +
                                             "; give that field instead");
    // insert returns false for a column already taken, so the same column named once by layout
    // name and once by SQL name is caught.
    if (!seen.insert(column).second)
      throw RecordError(
          kErrInvalidData,
          where + ": field " + layout_.Columns()[column].name + " given twice");
    columns.push_back(column);
  }
  return columns;
}

std::string RowCodec::WritableNames() const {
  std::string names;
  for (size_t column = 0; column < layout_.Columns().size(); ++column) {
    // Overlay columns are skipped, so the list in ColumnsOf's error names only columns a row can
    // write.
    if (!Unwritable(column).empty()) continue;
    names += (names.empty() ? "" : ", ") + layout_.Columns()[column].name;
  }
  return names;
}

std::string RowCodec::Unwritable(size_t column) const {
  return layout_.Columns()[column].overlay ? "lies over another field" : "";
}

std::string RowCodec::Write(size_t column, const FieldInput& value,
                            uint8_t* record) const {
  const Column& c = layout_.Columns()[column];
  return WriteFieldInput(c.field, value, record + c.offset, layout_.Encoding());
}

void RowCodec::WriteCleared(size_t column, uint8_t* record) const {
  const Column& c = layout_.Columns()[column];
  // cleared_ is a full record, so the same offset and elem_size hold the cleared bytes.
  std::memcpy(record + c.offset, cleared_.data() + c.offset, c.field.elem_size);
}

std::string RowCodec::Refusal(const std::string& name, size_t column,
                              const std::string& why) const {
  return name + " (" + DescribeFieldType(layout_.Columns()[column].field) + "): " + why;
}

}  // namespace q9dos
