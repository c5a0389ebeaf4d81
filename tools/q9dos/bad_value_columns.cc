/*
 * When built, picks out the written columns that are decimal with a nonzero element size and keeps
 * each one's position among the written columns. Find then tests those columns' bytes in a record
 * as packed or unpacked decimal, depending on the field's type.
 */
#include "tools/q9dos/bad_value_columns.h"

#include "layout/codec/field_traits.h"
#include "layout/text/decimal_text.h"
#include "runtime/records/field_types.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

BadValues ParseBadValues(const std::string& text, const std::string& command) {
  // The match is exact and case-sensitive.
  if (text == "error") return BadValues::kError;
  if (text == "null") return BadValues::kNull;
  if (text == "hex") return BadValues::kHex;
  throw UsageError("--bad-values " + text + ": it is error, null or hex", command);
}

BadValueColumns::BadValueColumns(const RecordLayout& layout,
                                 const std::vector<size_t>& columns)
    : written_(columns.size()) {
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& column = layout.Columns()[columns[i]];
    // A column with an element size of zero has no bytes to test.
    if (IsDecimalField(column.field) && column.field.elem_size > 0)
      checked_.push_back({i, &column});
  }
}

bool BadValueColumns::Find(const uint8_t* record, std::vector<bool>* bad) const {
  bool any = false;
  for (const Checked& c : checked_) {
    const DescriptorField& field = c.column->field;
    const uint8_t* bytes = record + c.column->offset;
    const DecimalShape shape = DecimalShapeOf(field);
    const bool good = field.type == kTypePackedDecimal
                          ? IsPackedDecimal(bytes, field.elem_size, shape)
                          : IsUnpackedDecimal(bytes, field.elem_size, shape);
    if (good) continue;
    // The flags are sized and cleared only at the first bad column, so a clean record leaves `bad`
    // untouched. With 4 written columns and a bad value in written column 2, `bad` becomes false,
    // false, true, false.
    if (!any) bad->assign(written_, false);
    (*bad)[c.written] = true;
    any = true;
  }
  return any;
}

}  // namespace q9dos
