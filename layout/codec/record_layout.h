// A record's layout as q9dos works with it: the class descriptor, and one
// column per element of every field that is not a group, in declaration
// order.
//
// Column names: a member of a group is "GROUP.MEMBER"; an element of a
// dimensioned field or group carries its 1-based indexes, the last
// dimension varying fastest: "SCORES[2,3]", "LINES[2].QTY".
//
// A column is an overlay when its storage already belongs to an earlier
// field (it starts below the end of the storage laid out before it, or it
// lies inside a group that does): the same rule by which the runtime clears
// and converts records. Export writes only the columns that own their
// storage, so that import gives every byte back once.
#ifndef Q9_LAYOUT_CODEC_RECORD_LAYOUT_H_
#define Q9_LAYOUT_CODEC_RECORD_LAYOUT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layout/text/text_encoding.h"

#include "runtime/records/descriptor_walker.h"

namespace q9dos {

struct Column {
  std::string name;
  DescriptorField field;  // its texts point into the layout's descriptor
  uint32_t offset;        // of this element within the record
  bool overlay;
};

class RecordLayout {
 public:
  // Checks the descriptor; throws RecordError when the runtime would refuse it.
  explicit RecordLayout(std::vector<uint8_t> descriptor);
  RecordLayout(const RecordLayout&) = delete;
  RecordLayout& operator=(const RecordLayout&) = delete;
  RecordLayout(RecordLayout&&) = default;

  const std::vector<uint8_t>& Descriptor() const { return descriptor_; }
  uint32_t RecordSize() const { return record_size_; }
  const std::vector<Column>& Columns() const { return columns_; }
  // Every field as the descriptor states it, groups included.
  const std::vector<DescriptorField>& Fields() const { return fields_; }
  // Indexes into Columns() of the columns that own their storage.
  std::vector<size_t> OwnedColumns() const;
  // The column of that name, or -1: the layout name ("NAME.FIRST") or the
  // SQL name ("NAME_FIRST"), exactly or else without regard to case
  // (column_lookup.h). Throws RecordError on a name that fits two columns.
  int FindColumn(const std::string& name) const;
  // The SQL name of each column, in the order of Columns().
  const std::vector<std::string>& SqlNames() const { return sql_names_; }

  // From now on the text of string columns is UTF-8, its bytes in the
  // record those of `encoding`'s code page (field_codec.h); nullptr, as at
  // the start, keeps the bytes as they are.
  void SetTextEncoding(std::shared_ptr<const TextEncoding> encoding) {
    encoding_ = std::move(encoding);
  }
  const TextEncoding* Encoding() const { return encoding_.get(); }

  // The text of column `column` of `record` (RecordSize() bytes).
  std::string Decode(size_t column, const uint8_t* record) const;
  // Clears `record` as the runtime clears a new record (blank strings, zero
  // numbers), with the sign 0xF of an unsigned packed field.
  void Clear(uint8_t* record) const;
  // Writes `text` into column `column`. Returns "" or why it does not fit,
  // naming the column and its type.
  std::string Encode(size_t column, const std::string& text, uint8_t* record) const;

 private:
  void AddColumns(DescriptorWalker& walker, uint32_t count, uint64_t shift,
                  const std::string& prefix, bool overlay);

  std::vector<uint8_t> descriptor_;
  uint32_t record_size_ = 0;
  std::vector<DescriptorField> fields_;
  std::vector<Column> columns_;
  std::vector<std::string> sql_names_;
  uint64_t claimed_end_ = 0;
  std::shared_ptr<const TextEncoding> encoding_;
};

// "[2,3]" for element `element` of a field with these dimensions; "" for a
// field without.
std::string ElementSuffix(const DescriptorField& field, uint64_t element);

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_RECORD_LAYOUT_H_
