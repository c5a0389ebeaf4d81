// Layouts: parsing, encodings and the columns.
#include <memory>

#include "capi/api_error.h"
#include "capi/api_handles.h"
#include "capi/handle_table.h"
#include "layout/codec/field_codec.h"
#include "layout/codec/field_value.h"
#include "layout/codec/layout_parser.h"
#include "layout/text/text_encoding.h"

namespace q9dos {

namespace {

// Maps the codec's value kind to the C API's kind. kBytes, and any value the switch does not name,
// both come out as BYTES.
q9dos_kind KindOf(const DescriptorField& field) {
  switch (ValueKindOf(field)) {
    case ValueKind::kInteger:
      return Q9DOS_KIND_INTEGER;
    case ValueKind::kReal:
      return Q9DOS_KIND_REAL;
    case ValueKind::kDecimal:
      return Q9DOS_KIND_DECIMAL;
    case ValueKind::kText:
      return Q9DOS_KIND_TEXT;
    case ValueKind::kBytes:
      break;
  }
  return Q9DOS_KIND_BYTES;
}

// Registers the new layout in the handle table and hands its handle to the caller. It returns 0 so
// that the Guarded lambda reports success.
int Adopt(std::vector<uint8_t> descriptor, q9dos_layout** layout) {
  *layout = AddLayout(std::make_shared<ApiLayout>(std::move(descriptor)));
  return 0;
}

}  // namespace

ApiLayout& CheckedLayout(const q9dos_layout* layout) { return *FindLayout(layout); }

const Column& CheckedColumn(const ApiLayout& layout, size_t column) {
  // The bound is the layout's own column count. For a layout of 3 columns, indices 0..2 pass and 3
  // is refused with a message that gives the count.
  const size_t count = layout.records.Columns().size();
  if (column >= count)
    throw RecordError(kErrInvalidParameter,
                      "column " + std::to_string(column) + ": the layout has " +
                          std::to_string(count) + " columns, numbered from 0");
  return layout.records.Columns()[column];
}

}  // namespace q9dos

// The C entry points are global and reach the library through its namespace.
using namespace q9dos;

// Fills type_texts and kinds in column order, so entry i of each matches Columns()[i].
// q9dos_layout_column hands out c_str() pointers into these strings, so they belong to the layout
// and are filled only here.
ApiLayout::ApiLayout(std::vector<uint8_t> descriptor) : records(std::move(descriptor)) {
  for (const Column& column : records.Columns()) {
    type_texts.push_back(DescribeFieldType(column.field));
    kinds.push_back(KindOf(column.field));
  }
}

extern "C" {

int q9dos_layout_parse(const char* text, size_t size, q9dos_layout** layout) {
  return Guarded([&] {
    // The result pointer is checked and cleared first, so any later failure leaves the caller
    // holding a null handle.
    RequireNonNull(layout, "the layout result");
    *layout = nullptr;
    // The text may be null only when size is 0; that case parses as an empty string.
    if (size != 0) RequireNonNull(text, "the layout text");
    ParsedLayout parsed =
        ParseLayout(std::string(text == nullptr ? "" : text, size), "layout");
    // A non-empty parser message means the text was refused; it is passed on as invalid data.
    if (!parsed.error.empty()) throw RecordError(kErrInvalidData, parsed.error);
    return Adopt(std::move(parsed.descriptor), layout);
  });
}

int q9dos_layout_load(const char* path, q9dos_layout** layout) {
  return Guarded([&] {
    RequireNonNull(layout, "the layout result");
    *layout = nullptr;
    RequireNonNull(path, "the layout path");
    return Adopt(LoadLayoutFile(path), layout);
  });
}

// Files opened with the layout keep their own reference to it.
void q9dos_layout_free(q9dos_layout* layout) { TakeLayout(layout); }

int q9dos_layout_set_encoding(q9dos_layout* layout, const char* encoding) {
  return Guarded([&] {
    // A null encoding is passed on as a null pointer rather than as an empty TextEncoding.
    CheckedLayout(layout).records.SetTextEncoding(
        encoding == nullptr ? nullptr : std::make_shared<const TextEncoding>(encoding));
    return 0;
  });
}

uint32_t q9dos_layout_record_size(const q9dos_layout* layout) {
  // Guarded's result is dropped here, so a failed lookup makes the caller receive 0.
  uint32_t size = 0;
  Guarded([&] {
    size = CheckedLayout(layout).records.RecordSize();
    return 0;
  });
  return size;
}

size_t q9dos_layout_column_count(const q9dos_layout* layout) {
  size_t count = 0;
  Guarded([&] {
    count = CheckedLayout(layout).records.Columns().size();
    return 0;
  });
  return count;
}

int q9dos_layout_column(const q9dos_layout* layout, size_t column,
                        q9dos_column_info* info) {
  return Guarded([&] {
    const ApiLayout& l = CheckedLayout(layout);
    // The column index is checked before info, so an out-of-range column is reported even when
    // info is null.
    const Column& c = CheckedColumn(l, column);
    RequireNonNull(info, "the column info");
    info->name = c.name.c_str();
    info->sql_name = l.records.SqlNames()[column].c_str();
    info->type = l.type_texts[column].c_str();
    info->offset = c.offset;
    info->size = c.field.elem_size;
    info->kind = l.kinds[column];
    // Decimal places are reported only for DECIMAL columns; every other kind gets 0.
    info->places = info->kind == Q9DOS_KIND_DECIMAL
                       ? static_cast<int32_t>(DecimalShapeOf(c.field).decimals)
                       : 0;
    info->overlay = c.overlay ? 1 : 0;
    return 0;
  });
}

int q9dos_layout_find_column(const q9dos_layout* layout, const char* name,
                             size_t* column) {
  return Guarded([&] {
    const ApiLayout& l = CheckedLayout(layout);
    RequireNonNull(name, "the column name");
    RequireNonNull(column, "the column result");
    // A negative result from FindColumn means no column has that name.
    const int found = l.records.FindColumn(name);
    if (found < 0)
      throw RecordError(kErrInvalidParameter,
                        std::string("no column is named \"") + name + "\"");
    *column = static_cast<size_t>(found);
    return 0;
  });
}

}  // extern "C"
