// Rows of named values as records of a layout: the one way a row becomes a
// record, for import and SQL INSERT and UPDATE. The C library sets one
// column at a time through the same writer (field_input.h).
//
// A row names its columns by layout name ("NAME.FIRST") or SQL name
// ("NAME_FIRST"). A column that lies over another field cannot be written
// (its bytes belong to that field), and no column is given twice. A column
// given no value keeps what a cleared record holds there.
#ifndef Q9_LAYOUT_CODEC_ROW_CODEC_H_
#define Q9_LAYOUT_CODEC_ROW_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/codec/field_input.h"
#include "layout/codec/record_layout.h"

namespace q9dos {

class RowCodec {
 public:
  explicit RowCodec(const RecordLayout& layout);

  // The column of each name, in order. Throws RecordError (13), its
  // message starting with `where`, for a name the layout lacks (listing
  // the columns a row can write), a column laid over another and a column
  // named twice.
  std::vector<size_t> ColumnsOf(const std::vector<std::string>& names,
                                const std::string& where) const;
  // "ID, NAME.FIRST, ...": the columns a row can write.
  std::string WritableNames() const;

  // Why column `column` cannot be written ("lies over another field"), or
  // "" when it can.
  std::string Unwritable(size_t column) const;
  // Writes `value` into column `column` of `record`. Returns "" or why not.
  std::string Write(size_t column, const FieldInput& value, uint8_t* record) const;
  // Puts back in column `column` the bytes a cleared record holds there.
  void WriteCleared(size_t column, uint8_t* record) const;
  // "ORDERS (USHORT): why": a refusal of column `column`, shown as `name`.
  std::string Refusal(const std::string& name, size_t column,
                      const std::string& why) const;

 private:
  const RecordLayout& layout_;
  std::vector<uint8_t> cleared_;
};

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_ROW_CODEC_H_
