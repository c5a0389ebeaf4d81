/*
 * Runs arbitrary bytes through the layout parser and through import's row reader, for the fuzz
 * targets and the replay of their stored inputs. Both checks end in RoundTrip, which decodes each
 * column to text and encodes that text back over a copy of the record. The first column whose text
 * does not give its bytes back is the fault, and its message is returned.
 */
#include "tests/q9dos/layout_check.h"

#include <sstream>
#include <vector>

#include "layout/base/record_error.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "tools/q9dos/import_rows.h"

namespace q9dos {

namespace {

// Decodes each owned column of `record` and encodes the text back into a
// copy; the copy must equal the record.
std::string RoundTrip(const RecordLayout& layout, const std::vector<uint8_t>& record) {
  // Each column gets a fresh copy and the whole record is compared, so an Encode that changes
  // bytes outside its own column is caught too, including a column laid over another.
  for (size_t c = 0; c < layout.Columns().size(); ++c) {
    const std::string text = layout.Decode(c, record.data());
    std::vector<uint8_t> copy = record;
    const std::string why = layout.Encode(c, text, copy.data());
    if (!why.empty())
      return layout.Columns()[c].name + ": \"" + text + "\" refused: " + why;
    if (copy != record)
      return layout.Columns()[c].name + ": \"" + text + "\" does not give its bytes back";
  }
  // Also "" for a layout with no columns, since the loop never runs.
  return "";
}

constexpr const char* kRowsLayout =
    "record R\n"
    "ID long\n"
    "group NAME\n"
    "  FIRST string(6)\n"
    "  LAST zstring(5)\n"
    "end\n"
    "TAG lstring(4)\n"
    "AMOUNT packed-decimal(7,2)\n"
    "QTY packed-decimal(3) unsigned\n"
    "CODE unpacked-decimal(4,1)\n"
    "RATE real4\n"
    "BIG real8\n"
    "FLAGS byte [2]\n"
    "RAW binary(3)\n"
    "ALIAS binary(4) over ID\n";

}  // namespace

std::string CheckLayoutInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ParsedLayout parsed = ParseLayout(text, "fuzz.layout");
  if (!parsed.error.empty()) {
    // A parse error must start with the file name given to ParseLayout, which shows that it says
    // where; any refusal of the text that does say where is a pass.
    if (parsed.error.rfind("fuzz.layout:", 0) != 0)
      return "an error that names no line: " + parsed.error;
    return "";
  }
  try {
    RecordLayout layout(parsed.descriptor);
    // Records of megabytes are legal but slow to check; their columns are
    // no different.
    if (layout.RecordSize() > (1u << 16) || layout.Columns().size() > 4096) return "";
    std::vector<uint8_t> record(layout.RecordSize(), 0);
    // The 0xA5 fill runs only when the cleared record passes, so the first fault found is the one
    // returned.
    layout.Clear(record.data());
    std::string why = RoundTrip(layout, record);
    if (why.empty()) {
      std::fill(record.begin(), record.end(), 0xA5);
      why = RoundTrip(layout, record);
    }
    return why;
  } catch (const RecordError& e) {
    return "a parsed layout is refused: " + std::string(e.what());
  }
}

std::string CheckImportRowsInput(const uint8_t* data, size_t size) {
  if (size == 0) return "";
  // Built on the first call and shared by every later call.
  static const RecordLayout layout(ParseLayout(kRowsLayout, "rows.layout").descriptor);
  // An odd first byte picks JSON lines: 0x01 gives JSON, 0x02 CSV.
  const RowFormat format = (data[0] & 1) != 0 ? RowFormat::kJson : RowFormat::kCsv;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::vector<uint8_t> record(layout.RecordSize());
  const ImportRows rows(layout, format, "rows");
  try {
    rows.Read(
        in, record.data(),
        [&] {
          // What import writes reads back as values that write the same bytes.
          const std::string why = RoundTrip(layout, record);
          // A logic_error is not a RecordError, so it reaches the std::exception handler below and
          // comes back as an unexpected exception that carries the round-trip message.
          if (!why.empty()) throw std::logic_error(why);
        },
        [](uint64_t, uint64_t) {});
    return "";
  } catch (const RecordError& e) {
    if (std::string(e.what()).empty()) return "a refusal without a message";
    return "";
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
}

}  // namespace q9dos
