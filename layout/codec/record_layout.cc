/*
 * Expands a class descriptor into flat columns, one per field element. Each column is named by its
 * group path and 1-based indices, such as "NAME.FIRST" or "SCORES[2,3]", and carries its offset
 * from the record's start. A column whose storage starts below what earlier fields already claim,
 * or that lies inside such a group, is marked overlay; OwnedColumns and Clear skip those columns.
 * Decode and Encode address a column by its index and go through the field codec with the layout's
 * encoding.
 */
#include "layout/codec/record_layout.h"

#include <algorithm>

#include "host/driver_services.h"
#include "host/host_errors.h"
#include "layout/base/record_error.h"
#include "layout/codec/column_lookup.h"
#include "layout/codec/field_codec.h"
#include "layout/codec/field_input.h"
#include "runtime/records/field_types.h"

namespace q9dos {

// Turns a flat element number into 1-based indices with the last dimension varying fastest. For
// dims [3,4] and element 5, 5 % 4 + 1 = 2 and 5 / 4 = 1, then 1 % 3 + 1 = 2, which gives "[2,2]".
std::string ElementSuffix(const DescriptorField& field, uint64_t element) {
  if (field.dim_count == 0) return "";
  std::vector<uint64_t> index(static_cast<size_t>(field.dim_count));
  for (int d = field.dim_count; d-- > 0;) {
    index[static_cast<size_t>(d)] = element % field.dims[d] + 1;
    element /= field.dims[d];
  }
  std::string suffix = "[";
  for (size_t d = 0; d < index.size(); ++d)
    suffix += (d > 0 ? "," : "") + std::to_string(index[d]);
  return suffix + "]";
}

RecordLayout::RecordLayout(std::vector<uint8_t> descriptor)
    : descriptor_(std::move(descriptor)) {
  DescriptorWalker walker;
  if (const char* why = walker.Open(descriptor_.data(), descriptor_.size()))
    throw RecordError(kErrInvalidData, std::string("record layout refused: ") + why);
  record_size_ = walker.record_size();
  // A copy lists every entry into fields_, so walker stays at the start for AddColumns.
  DescriptorWalker all = walker;
  DescriptorField field;
  while (all.Next(&field)) fields_.push_back(field);
  AddColumns(walker, walker.field_count(), 0, "", false);
  std::vector<std::string> names;
  for (const Column& column : columns_) names.push_back(column.name);
  sql_names_ = SqlColumnNamesOf(names);
}

void RecordLayout::AddColumns(DescriptorWalker& walker, uint32_t count, uint64_t shift,
                              const std::string& prefix, bool overlay) {
  while (count > 0) {
    DescriptorField field;
    if (!walker.Next(&field)) return;
    --count;
    const uint64_t start = field.offset + shift;
    // A field is an overlay when its enclosing group is one, or when it starts below claimed_end_,
    // the furthest offset that owned storage has reached.
    const bool over = overlay || start < claimed_end_;
    if (field.type == kTypeGroup) {
      // members is capped at the entries left in this scope. Each element of a dimensioned group
      // walks its own copy of the walker over the members, with its own shift and name prefix, and
      // then the original walker skips them once.
      uint32_t members = std::min(field.group_count, count);
      count -= members;
      if (field.elem_size != 0) {
        for (uint64_t e = 0; e < field.Elements(); ++e) {
          DescriptorWalker element = walker;
          AddColumns(element, members, shift + e * field.elem_size,
                     prefix + field.name + ElementSuffix(field, e) + ".", over);
        }
      }
      if (!over) claimed_end_ = std::max(claimed_end_, start + field.Extent());
      walker.Skip(members);
      continue;
    }
    if (field.elem_size != 0) {
      for (uint64_t e = 0; e < field.Elements(); ++e)
        columns_.push_back({prefix + field.name + ElementSuffix(field, e), field,
                            static_cast<uint32_t>(start + e * field.elem_size), over});
    }
    if (!over) claimed_end_ = start + field.Extent();
  }
}

std::vector<size_t> RecordLayout::OwnedColumns() const {
  std::vector<size_t> owned;
  for (size_t i = 0; i < columns_.size(); ++i)
    if (!columns_[i].overlay) owned.push_back(i);
  return owned;
}

int RecordLayout::FindColumn(const std::string& name) const {
  return LookUpColumn(columns_, sql_names_, name);
}

std::string RecordLayout::Decode(size_t column, const uint8_t* record) const {
  const Column& c = columns_[column];
  return DecodeElement(c.field, record + c.offset, encoding_.get());
}

void RecordLayout::Clear(uint8_t* record) const {
  Qor$CLEAR(record, descriptor_.data(), 0);
  // The runtime clears a packed field to a positive zero with sign C; an
  // unsigned field holds its zero with sign F, as it writes every value.
  for (const Column& c : columns_) {
    if (c.overlay || !IsUnsignedPacked(c.field) || c.field.elem_size == 0) continue;
    // The sign is the low nibble of the element's last byte; the high nibble, a digit, is kept.
    uint8_t& sign = record[c.offset + c.field.elem_size - 1];
    sign = static_cast<uint8_t>((sign & 0xF0) | 0x0F);
  }
}

std::string RecordLayout::Encode(size_t column, const std::string& text,
                                 uint8_t* record) const {
  const Column& c = columns_[column];
  std::string why = WriteFieldInput(c.field, FieldInput::Text(text), record + c.offset,
                                    encoding_.get());
  if (why.empty()) return "";
  return "field " + c.name + " (" + DescribeFieldType(c.field) + "): " + why;
}

}  // namespace q9dos
