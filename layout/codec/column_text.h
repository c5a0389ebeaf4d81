// The text of a column appended straight to an output buffer, for the
// writers that decode every record (export, dump): no string per value, no
// printf. The text is the one RecordLayout::Decode gives, byte for byte;
// what only a few columns need (dates and times with their counting, text
// in a code page) goes through DecodeElement itself.
#ifndef Q9_LAYOUT_CODEC_COLUMN_TEXT_H_
#define Q9_LAYOUT_CODEC_COLUMN_TEXT_H_

#include <cstdint>
#include <string>

#include "layout/codec/field_traits.h"
#include "layout/codec/record_layout.h"

namespace q9dos {

class ColumnText {
 public:
  // `layout` must outlive this, and keep its text encoding meanwhile.
  ColumnText(const RecordLayout& layout, size_t column);

  // Appends the column's text of `record` (RecordSize() bytes) to `out`.
  // Returns whether that text is a JSON number (IsJsonNumber).
  bool Append(const uint8_t* record, std::string* out) const;

 private:
  enum class Kind { kHex, kInteger, kReal, kString, kPacked, kUnpacked, kDecoded };

  const DescriptorField& field_;
  const TextEncoding* encoding_;
  uint32_t offset_;
  uint32_t size_;
  Kind kind_ = Kind::kDecoded;
  IntegerShape integer_{};
  DecimalShape decimal_{};
};

// The text DecodeElement gives a real: the fewest significant digits that
// read back as the same number (through a double, then as a single when
// `single`), in printf's %g form ("0.1", "1e+02", "-2.5e+20", "inf"). Not
// for a NaN.
void AppendShortestReal(double value, bool single, std::string* out);

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_COLUMN_TEXT_H_
