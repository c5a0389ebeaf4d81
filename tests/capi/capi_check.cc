/*
 * Puts one block of arbitrary bytes through the C API. Split cuts the input into a column choice,
 * a short value, a layout text and record bytes. CheckCapiInput parses the layout, builds at most
 * three records by repeating the record bytes, then runs ReadEveryColumn on the first record,
 * CheckSet on a copy of it, and CheckBatch on the whole set, stopping at the first message. Each
 * step returns "" when all is well, or a message built by Fail from the result and the library's
 * last error. CheckBatch rewrites the file kFileName in the current directory each time it runs.
 */
#include "tests/capi/capi_check.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "q9dos/q9dos.h"

namespace q9dos {

namespace {

// Layouts with larger records are skipped. This limit also sizes each column's byte buffer in
// CheckBatch.
constexpr uint32_t kMaxRecordSize = 4096;
constexpr size_t kMaxRecords = 3;
constexpr const char* kFileName = "capi_check.dat";

struct Input {
  size_t column = 0;
  std::string value;
  std::string layout;
  std::string records;
};

// Input of fewer than 2 bytes gives column 0 and empty strings. Byte 1 modulo 32 is the value's
// length, cut to the bytes that remain, and the value ends at its first zero byte. For example,
// {5, 35, 'a', 'b', 'c', ...} gives length 3 and value "abc". The layout runs to the next zero
// byte and the records come after it; with no zero byte, records stay empty.
Input Split(const uint8_t* data, size_t size) {
  Input input;
  if (size < 2) return input;
  input.column = data[0];
  const size_t length = std::min<size_t>(data[1] % 32, size - 2);
  input.value.assign(reinterpret_cast<const char*>(data + 2), length);
  input.value = input.value.substr(0, input.value.find('\0'));
  const char* rest = reinterpret_cast<const char*>(data + 2 + length);
  const std::string tail(rest, size - 2 - length);
  const size_t zero = tail.find('\0');
  input.layout = tail.substr(0, zero);
  if (zero != std::string::npos) input.records = tail.substr(zero + 1);
  return input;
}

// The only results a read or set may return; any other number is reported as a failure.
bool Allowed(int result) {
  return result == 0 || result == 13 || result == 87 || result == 122;
}

std::string Fail(const std::string& what, int result) {
  return what + " returned " + std::to_string(result) + ": " + q9dos_last_error();
}

// Used with unique_ptr, so every early return frees the layout or closes the file.
struct LayoutDeleter {
  void operator()(q9dos_layout* layout) const { q9dos_layout_free(layout); }
};
struct FileCloser {
  void operator()(q9dos_file* file) const { q9dos_close(file); }
};

// Reads every column of `record` each way; the text of each column into
// `texts` (empty for a failed read).
std::string ReadEveryColumn(const q9dos_layout* layout, const uint8_t* record,
                            std::vector<std::string>* texts) {
  const size_t columns = q9dos_layout_column_count(layout);
  texts->assign(columns, "");
  for (size_t c = 0; c < columns; ++c) {
    q9dos_column_info info;
    int result = q9dos_layout_column(layout, c, &info);
    if (result != 0) return Fail("q9dos_layout_column", result);
    size_t length = 0;
    // With no buffer, the call must return 122 and still report the length. A buffer of length + 1
    // then leaves room for the terminating zero, and the strlen test rejects text that runs past
    // the reported length.
    result = q9dos_get_text(layout, record, c, nullptr, 0, &length);
    if (result != 122) return Fail("q9dos_get_text without room", result);
    std::vector<char> text(length + 1);
    result = q9dos_get_text(layout, record, c, text.data(), text.size(), &length);
    if (result != 0 || std::strlen(text.data()) > length)
      return Fail("q9dos_get_text", result);
    (*texts)[c].assign(text.data(), length);
    int64_t integer;
    double real;
    char digits[40];
    int32_t scale;
    std::vector<uint8_t> bytes(info.size);
    // Every typed read is tried on every column whatever its kind. Only the result code is checked
    // here, not the value.
    for (int read :
         {q9dos_get_int64(layout, record, c, &integer),
          q9dos_get_double(layout, record, c, &real),
          q9dos_get_decimal(layout, record, c, digits, sizeof digits, &scale),
          q9dos_get_bytes(layout, record, c, bytes.data(), bytes.size(), nullptr)}) {
      if (!Allowed(read))
        return Fail("a typed read of column " + std::to_string(c), read);
    }
  }
  return "";
}

// The chosen column wraps modulo the column count, and a layout with no columns has nothing to
// set. Any allowed nonzero result counts as refused, and the record must then match its snapshot
// byte for byte.
std::string CheckSet(const q9dos_layout* layout, const Input& input, uint8_t* record,
                     uint32_t size) {
  const size_t columns = q9dos_layout_column_count(layout);
  if (columns == 0) return "";
  const std::vector<uint8_t> before(record, record + size);
  const int result =
      q9dos_set_text(layout, record, input.column % columns, input.value.c_str());
  if (!Allowed(result)) return Fail("q9dos_set_text", result);
  if (result != 0 && std::memcmp(before.data(), record, size) != 0)
    return "a refused q9dos_set_text changed the record";
  return "";
}

// The batch's value `index` of a column against the per-field read.
std::string CompareBatchValue(const q9dos_layout* layout, const uint8_t* record, size_t c,
                              const q9dos_column_batch& batch, size_t index,
                              const std::string& text) {
  // TEXT and BYTES values are offsets, where entry index + 1 marks the end of value index. TEXT is
  // compared with the per-field text, and BYTES with the raw bytes at the column's offset and
  // size.
  if (batch.kind == Q9DOS_KIND_TEXT || batch.kind == Q9DOS_KIND_BYTES) {
    const uint64_t* offsets = static_cast<const uint64_t*>(batch.values);
    const std::string value(batch.bytes + offsets[index],
                            offsets[index + 1] - offsets[index]);
    if (batch.kind == Q9DOS_KIND_TEXT) return value == text ? "" : "batch text differs";
    q9dos_column_info info;
    q9dos_layout_column(layout, c, &info);
    return value == std::string(reinterpret_cast<const char*>(record + info.offset),
                                info.size)
               ? ""
               : "batch bytes differ";
  }
  // A real's valid flag must match whether get_double succeeds. NaN never equals itself, so two
  // NaNs also count as equal.
  if (batch.kind == Q9DOS_KIND_REAL) {
    double real = 0;
    const bool read = q9dos_get_double(layout, record, c, &real) == 0;
    const double value = static_cast<const double*>(batch.values)[index];
    if (read != (batch.valid[index] == 1))
      return "batch and field disagree on a real's validity";
    return !read || value == real || (std::isnan(value) && std::isnan(real))
               ? ""
               : "batch real differs";
  }
  // Every other kind is compared with the decimal digits as whole units. For example, the value
  // -41224 must match the digits "-41224".
  const int64_t value = static_cast<const int64_t*>(batch.values)[index];
  char digits[40];
  int32_t scale;
  const bool read =
      q9dos_get_decimal(layout, record, c, digits, sizeof digits, &scale) == 0;
  // The batch's 64 bits hold fewer digits than the decimal text can.
  if (!read && batch.valid[index] == 1)
    return "batch gives a value the field read refuses";
  if (batch.valid[index] == 1 && std::to_string(value) != digits)
    return "batch units " + std::to_string(value) + " differ from digits " + digits;
  return "";
}

std::string CheckBatch(const q9dos_layout* layout, const std::vector<uint8_t>& file_bytes,
                       size_t records) {
  {
    std::ofstream out(kFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file_bytes.data()),
              static_cast<std::streamsize>(file_bytes.size()));
  }
  q9dos_file* raw = nullptr;
  int result = q9dos_open(kFileName, layout, nullptr, &raw);
  if (result != 0) return Fail("q9dos_open", result);
  std::unique_ptr<q9dos_file, FileCloser> file(raw);
  const size_t columns = q9dos_layout_column_count(layout);
  // One request per column in the layout's own kind. The value arrays hold one entry beyond
  // kMaxRecords for the end offset of text and bytes.
  std::vector<q9dos_column_batch> batch(columns);
  std::vector<std::vector<uint64_t>> values(columns,
                                            std::vector<uint64_t>(kMaxRecords + 1));
  std::vector<std::vector<char>> bytes(columns,
                                       std::vector<char>(3 * 2 * kMaxRecordSize));
  std::vector<std::vector<uint8_t>> valid(columns, std::vector<uint8_t>(kMaxRecords));
  for (size_t c = 0; c < columns; ++c) {
    q9dos_column_info info;
    q9dos_layout_column(layout, c, &info);
    batch[c] = {c, info.kind,      values[c].data(), bytes[c].data(), bytes[c].size(),
                0, valid[c].data()};
  }
  size_t read = 0;
  result = q9dos_read_batch(file.get(), batch.data(), columns, kMaxRecords, &read);
  // All records must arrive in a single batch with result 0; only zero records may give Q9DOS_END.
  if (result != (records == 0 ? Q9DOS_END : 0) || read != records)
    return Fail("q9dos_read_batch of " + std::to_string(records) + " records gave " +
                    std::to_string(read) + " and",
                result);
  const uint32_t size = q9dos_layout_record_size(layout);
  // Record r sits at r * size in the same bytes that were written to the file. Its per-field texts
  // are read again for each record, and the comparison stops at the first column that differs.
  for (size_t r = 0; r < read; ++r) {
    const uint8_t* record = file_bytes.data() + r * size;
    std::vector<std::string> texts;
    std::string why = ReadEveryColumn(layout, record, &texts);
    for (size_t c = 0; c < columns && why.empty(); ++c)
      why = CompareBatchValue(layout, record, c, batch[c], r, texts[c]);
    if (!why.empty()) return "record " + std::to_string(r) + ": " + why;
  }
  return "";
}

}  // namespace

std::string CheckCapiInput(const uint8_t* data, size_t size) {
  const Input input = Split(data, size);
  q9dos_layout* raw = nullptr;
  const int parsed = q9dos_layout_parse(input.layout.data(), input.layout.size(), &raw);
  // A refused layout must return 13, leave the handle NULL and put "error 13" in the message; such
  // a refusal is not a failure.
  if (parsed != 0) {
    if (parsed != 13 || raw != nullptr ||
        std::strstr(q9dos_last_error(), "error 13") == nullptr)
      return Fail("q9dos_layout_parse", parsed);
    return "";
  }
  std::unique_ptr<q9dos_layout, LayoutDeleter> layout(raw);
  const uint32_t record_size = q9dos_layout_record_size(layout.get());
  if (record_size == 0 || record_size > kMaxRecordSize) return "";

  // For example, with a record size of 10, 25 record bytes give 25 / 10 + 1 = 3 records and 5
  // bytes give 1. There is always at least one record, and it stays all zeros when no record bytes
  // were given.
  const size_t records = std::min(kMaxRecords, input.records.size() / record_size + 1);
  std::vector<uint8_t> file_bytes(records * record_size);
  for (size_t i = 0; i < file_bytes.size() && !input.records.empty(); ++i)
    file_bytes[i] = static_cast<uint8_t>(input.records[i % input.records.size()]);

  std::vector<std::string> texts;
  std::string why = ReadEveryColumn(layout.get(), file_bytes.data(), &texts);
  if (why.empty()) {
    // CheckSet writes into a copy, so CheckBatch still sees the bytes as they were given.
    std::vector<uint8_t> record(file_bytes.begin(), file_bytes.begin() + record_size);
    why = CheckSet(layout.get(), input, record.data(), record_size);
  }
  if (why.empty()) why = CheckBatch(layout.get(), file_bytes, records);
  return why;
}

}  // namespace q9dos
