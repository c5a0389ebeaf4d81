// A value for one element of a field, as the program that supplies it holds
// it: a 64-bit integer, a real, text in the forms the text codec reads
// (field_codec.h, "hex:..." among them), or the element's bytes. Import,
// SQL writes and the C library all write values through WriteFieldInput,
// so a value means the same wherever it comes from.
//
// How each kind goes into a field:
//   integer  an integer, date or time field takes it as it stands, a
//            decimal as that many whole units; any other field its text
//   real     a real field takes the nearest real of its size; an integer or
//            decimal field only a value it holds exactly (the shortest
//            decimal that reads back as the real has no more places than
//            the field); any other field its shortest text
//   text     as the text codec reads it
//   bytes    exactly the element's size
//
// A value the field cannot hold is refused with the reason, naming the
// value, and the element keeps its bytes.
#ifndef Q9_LAYOUT_CODEC_FIELD_INPUT_H_
#define Q9_LAYOUT_CODEC_FIELD_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "layout/text/text_encoding.h"
#include "runtime/records/descriptor_walker.h"

namespace q9dos {

struct FieldInput {
  enum class Kind : uint8_t { kInteger, kReal, kText, kBytes };

  static FieldInput Integer(int64_t value) { return {Kind::kInteger, value, 0, {}}; }
  static FieldInput Real(double value) { return {Kind::kReal, 0, value, {}}; }
  static FieldInput Text(std::string_view text) { return {Kind::kText, 0, 0, text}; }
  static FieldInput Bytes(const void* bytes, size_t size) {
    return {Kind::kBytes, 0, 0, {static_cast<const char*>(bytes), size}};
  }

  Kind kind;
  int64_t integer;
  double real;
  std::string_view data;  // the text, or the bytes
};

// Writes `value` into the element of `field` at `out`. A text field's text
// is UTF-8 in `encoding`'s code page when one is given (field_codec.h).
// Returns "" or why the field cannot hold the value.
std::string WriteFieldInput(const DescriptorField& field, const FieldInput& value,
                            uint8_t* out, const TextEncoding* encoding = nullptr);

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_FIELD_INPUT_H_
