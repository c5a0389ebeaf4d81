#include "tests/q9dos/guess_check.h"

#include <algorithm>
#include <vector>

#include "layout/base/hex_text.h"
#include "layout/codec/field_codec.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "layout/guess/field_guess.h"
#include "layout/guess/field_problem.h"
#include "layout/guess/record_length_guess.h"
#include "runtime/records/field_types.h"
#include "tools/q9dos/guess_layout_text.h"

namespace q9dos {

namespace {

// The first byte that makes an input a tiled file.
constexpr uint8_t kTiledMark = 0xF7;

// The guessed fields of `records` of `length` bytes must cover the record in
// order, and their layout text must parse, build a layout of that length and
// decode every record.
std::string CheckGuessedFields(const uint8_t* data, size_t records,
                               RecordLengthGuess length) {
  const std::vector<GuessedField> fields = GuessFields(data, records, length.length, {});
  uint32_t covered = 0;
  for (const GuessedField& f : fields) {
    if (f.offset != covered)
      return "field " + f.name + " does not start where the last ended";
    covered += f.size * f.elements;
  }
  if (covered != length.length) return "the fields do not cover the record";
  const std::string text = LayoutText("input", length, false, fields);
  ParsedLayout parsed = ParseLayout(text, "guess");
  if (!parsed.error.empty())
    return "guessed layout does not parse: " + parsed.error + "\n" + text;
  const RecordLayout layout(std::move(parsed.descriptor));
  if (layout.RecordSize() != length.length)
    return "guessed layout has another size\n" + text;
  for (size_t r = 0; r < records; ++r)
    for (size_t c = 0; c < layout.Columns().size(); ++c)
      layout.Decode(c, data + r * length.length);
  return "";
}

// A file of wide records tiled from a few bytes, so that a short input
// reaches wide fields and long arrays: mark, record length (2 bytes, big
// end first, taken modulo 4096, plus 1), record count (plus 2), element
// width (modulo 32, plus 1), then elements. Byte b of record r is byte
// b % width of element r % (how many the input holds).
std::string CheckTiledInput(const uint8_t* data, size_t size) {
  if (size < 6) return "";
  const uint32_t length = 1 + ((data[1] << 8 | data[2]) % 4096u);
  const size_t records = 2 + data[3] % 62u;
  const size_t width = 1 + data[4] % 32u;
  const uint8_t* elements = data + 5;
  const size_t held = size - 5;
  const size_t variants = std::max<size_t>(1, held / width);
  std::vector<uint8_t> file(records * length);
  for (size_t r = 0; r < records; ++r)
    for (uint32_t b = 0; b < length; ++b)
      file[r * length + b] = elements[(b % width + width * (r % variants)) % held];
  return CheckGuessedFields(file.data(), records, {length, 1.0});
}

}  // namespace

std::string CheckGuessInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == kTiledMark) return CheckTiledInput(data, size);
  RecordLengthGuess length = GuessRecordLength(data, size, size);
  if (length.length == 0) {
    if (size < 2) return "";
    length.length = 1 + data[0] % static_cast<uint32_t>(std::min<size_t>(16, size));
  }
  if (length.length > size)
    return "record length " + std::to_string(length.length) + " beyond the input";
  return CheckGuessedFields(data, size / length.length, length);
}

std::string CheckFieldInput(const uint8_t* data, size_t size) {
  static const RecordLayout layout(ParseLayout("P packed-decimal(5,2)\n"
                                               "U unpacked-decimal(4)\n"
                                               "S string(4)\n"
                                               "Z zstring(4)\n"
                                               "L lstring(4)\n"
                                               "R real4\n"
                                               "D real8\n",
                                               "fixed")
                                       .descriptor);
  const uint32_t length = layout.RecordSize();
  for (size_t start = 0; start + length <= size; start += length) {
    const uint8_t* record = data + start;
    for (const Column& column : layout.Columns()) {
      const uint8_t* bytes = record + column.offset;
      const std::string problem = FieldElementProblem(column.field, bytes);
      const bool hex = IsHexValue(DecodeElement(column.field, bytes));
      const bool real =
          column.field.type == kTypeReal4 || column.field.type == kTypeReal8;
      const std::string shown = HexValue(bytes, column.field.elem_size);
      if (problem.empty() && hex && !real)
        return column.name + " passes but decodes as hex: " + shown;
      if (!problem.empty() && !hex && !real)
        return column.name + " faulted (" + problem + ") but decodes: " + shown;
    }
  }
  return "";
}

}  // namespace q9dos
