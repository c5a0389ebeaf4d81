// Records of DOS files from C++: a header-only layer over the C API
// (q9dos.h) that owns its handles and reports failures as exceptions.
//
//   q9dos::Layout layout = q9dos::Layout::Load("customers.layout");
//   q9dos::File file("customers.dat", layout);
//   const size_t balance = layout.Find("BALANCE");
//   while (file.Next())
//     std::cout << file.Text("NAME.LAST") << ' ' << file.Double(balance) << '\n';
//
// Every failure throws q9dos::Error, whose number() is the host error
// number and whose what() the C API's sentence. Next, Previous and Get
// return false past the end instead of throwing.
#ifndef Q9DOS_Q9DOS_HPP_
#define Q9DOS_Q9DOS_HPP_

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "q9dos/q9dos.h"

namespace q9dos {

class Error : public std::runtime_error {
 public:
  Error(int number, const std::string& what)
      : std::runtime_error(what), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

namespace detail {

// Throws the thread's last failure when `result` is an error; returns
// whether the call delivered (false for Q9DOS_END).
inline bool Check(int result) {
  if (result == Q9DOS_END) return false;
  if (result != 0) throw Error(result, q9dos_last_error());
  return true;
}

}  // namespace detail

class Layout {
 public:
  static Layout Parse(const std::string& text) {
    q9dos_layout* handle = nullptr;
    detail::Check(q9dos_layout_parse(text.data(), text.size(), &handle));
    return Layout(handle);
  }
  static Layout Load(const std::string& path) {
    q9dos_layout* handle = nullptr;
    detail::Check(q9dos_layout_load(path.c_str(), &handle));
    return Layout(handle);
  }

  Layout(Layout&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Layout& operator=(Layout&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  ~Layout() { q9dos_layout_free(handle_); }

  // A code page name ("850"), or "" to keep bytes as they are.
  void SetEncoding(const std::string& encoding) {
    detail::Check(q9dos_layout_set_encoding(
        handle_, encoding.empty() ? nullptr : encoding.c_str()));
  }
  uint32_t RecordSize() const { return q9dos_layout_record_size(handle_); }
  size_t ColumnCount() const { return q9dos_layout_column_count(handle_); }
  q9dos_column_info Column(size_t column) const {
    q9dos_column_info info{};
    detail::Check(q9dos_layout_column(handle_, column, &info));
    return info;
  }
  size_t Find(const std::string& name) const {
    size_t column = 0;
    detail::Check(q9dos_layout_find_column(handle_, name.c_str(), &column));
    return column;
  }

  // Fields of any record buffer of RecordSize() bytes.
  void Clear(uint8_t* record) const {
    detail::Check(q9dos_clear_record(handle_, record));
  }
  std::string Text(const uint8_t* record, size_t column) const {
    std::string text(64, '\0');
    size_t length = 0;
    int result = q9dos_get_text(handle_, record, column, &text[0], text.size(), &length);
    if (result == kErrInsufficientBuffer) {
      text.resize(length + 1);
      result = q9dos_get_text(handle_, record, column, &text[0], text.size(), &length);
    }
    detail::Check(result);
    text.resize(length);
    return text;
  }
  void SetText(uint8_t* record, size_t column, const std::string& text) const {
    detail::Check(q9dos_set_text(handle_, record, column, text.c_str()));
  }
  int64_t Int64(const uint8_t* record, size_t column) const {
    int64_t value = 0;
    detail::Check(q9dos_get_int64(handle_, record, column, &value));
    return value;
  }
  void SetInt64(uint8_t* record, size_t column, int64_t value) const {
    detail::Check(q9dos_set_int64(handle_, record, column, value));
  }
  double Double(const uint8_t* record, size_t column) const {
    double value = 0;
    detail::Check(q9dos_get_double(handle_, record, column, &value));
    return value;
  }
  void SetDouble(uint8_t* record, size_t column, double value) const {
    detail::Check(q9dos_set_double(handle_, record, column, value));
  }
  // The digits without the point and the places after it.
  std::pair<std::string, int32_t> Decimal(const uint8_t* record, size_t column) const {
    char digits[40];  // 31 digits, a sign and the zero
    int32_t scale = 0;
    detail::Check(
        q9dos_get_decimal(handle_, record, column, digits, sizeof digits, &scale));
    return {digits, scale};
  }
  void SetDecimal(uint8_t* record, size_t column, const std::string& digits,
                  int32_t scale) const {
    detail::Check(q9dos_set_decimal(handle_, record, column, digits.c_str(), scale));
  }
  std::vector<uint8_t> Bytes(const uint8_t* record, size_t column) const {
    std::vector<uint8_t> bytes(Column(column).size);
    size_t length = 0;
    detail::Check(
        q9dos_get_bytes(handle_, record, column, bytes.data(), bytes.size(), &length));
    return bytes;
  }

  const q9dos_layout* handle() const { return handle_; }

 private:
  static constexpr int kErrInsufficientBuffer = 122;
  explicit Layout(q9dos_layout* handle) : handle_(handle) {}
  q9dos_layout* handle_;
};

struct OpenOptions {
  uint32_t mode = 0;  // 0: 0x40, read-only and shared
  std::string driver;
  std::string declaration_options;
  bool create = false;
};

// One column of a ReadBatch: the values of kind INTEGER and DECIMAL
// (unscaled) in `integers`, REAL in `reals`, TEXT and BYTES in `texts`;
// valid[i] is 0 for a value that did not decode.
struct BatchColumn {
  size_t column;
  q9dos_kind kind;
  std::vector<int64_t> integers;
  std::vector<double> reals;
  std::vector<std::string> texts;
  std::vector<uint8_t> valid;
};

class File {
 public:
  // The layout must outlive the file.
  File(const std::string& path, const Layout& layout, const OpenOptions& options = {})
      : layout_(&layout) {
    q9dos_open_options c_options{};
    c_options.mode = options.mode;
    c_options.driver = options.driver.empty() ? nullptr : options.driver.c_str();
    c_options.declaration_options = options.declaration_options.empty()
                                        ? nullptr
                                        : options.declaration_options.c_str();
    c_options.create = options.create ? 1 : 0;
    detail::Check(q9dos_open(path.c_str(), layout.handle(), &c_options, &handle_));
  }
  File(File&& other) noexcept
      : layout_(other.layout_), handle_(std::exchange(other.handle_, nullptr)) {}
  File& operator=(File&& other) noexcept {
    std::swap(layout_, other.layout_);
    std::swap(handle_, other.handle_);
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { q9dos_close(handle_); }

  // Closes now, throwing when the driver reports an error.
  void Close() { detail::Check(q9dos_close(std::exchange(handle_, nullptr))); }

  bool Next() { return detail::Check(q9dos_next(handle_)); }
  bool Previous() { return detail::Check(q9dos_previous(handle_)); }
  void Rewind() { detail::Check(q9dos_rewind(handle_)); }
  void SeekEnd() { detail::Check(q9dos_seek_end(handle_)); }
  bool Get(uint64_t position) { return detail::Check(q9dos_get(handle_, position)); }
  void Put(uint64_t position) { detail::Check(q9dos_put(handle_, position)); }
  // Writes only the given columns of the buffer (q9dos_put_columns).
  void PutColumns(uint64_t position, const std::vector<size_t>& columns) {
    detail::Check(q9dos_put_columns(handle_, position, columns.data(), columns.size()));
  }
  // Writes the buffer when the record still holds `expected`; false (and
  // the record as it is now in the buffer) when it does not (q9dos_put_if).
  bool PutIf(uint64_t position, const std::vector<uint8_t>& expected) {
    if (expected.size() != layout_->RecordSize())
      throw Error(87, "PutIf: " + std::to_string(expected.size()) +
                          " expected bytes for a record of " +
                          std::to_string(layout_->RecordSize()));
    const int result = q9dos_put_if(handle_, position, expected.data());
    if (result == Q9DOS_CHANGED) return false;
    detail::Check(result);
    return true;
  }
  void SetLockWait(int32_t seconds) {
    detail::Check(q9dos_set_lock_wait(handle_, seconds));
  }
  uint64_t Append() {
    uint64_t position = 0;
    detail::Check(q9dos_append(handle_, &position));
    return position;
  }
  uint64_t Position() const { return q9dos_position(handle_); }
  uint64_t Records() {
    uint64_t records = 0;
    detail::Check(q9dos_size(handle_, nullptr, &records));
    return records;
  }

  uint8_t* record() { return q9dos_record(handle_); }
  const Layout& layout() const { return *layout_; }
  q9dos_file* handle() { return handle_; }

  // Fields of the record buffer, by column index or name.
  std::string Text(size_t column) const { return layout_->Text(Record(), column); }
  std::string Text(const std::string& name) const { return Text(layout_->Find(name)); }
  int64_t Int64(size_t column) const { return layout_->Int64(Record(), column); }
  int64_t Int64(const std::string& name) const { return Int64(layout_->Find(name)); }
  double Double(size_t column) const { return layout_->Double(Record(), column); }
  double Double(const std::string& name) const { return Double(layout_->Find(name)); }
  std::pair<std::string, int32_t> Decimal(size_t column) const {
    return layout_->Decimal(Record(), column);
  }
  std::pair<std::string, int32_t> Decimal(const std::string& name) const {
    return Decimal(layout_->Find(name));
  }
  void SetText(size_t column, const std::string& text) {
    layout_->SetText(record(), column, text);
  }
  void SetText(const std::string& name, const std::string& text) {
    SetText(layout_->Find(name), text);
  }
  void SetInt64(size_t column, int64_t value) {
    layout_->SetInt64(record(), column, value);
  }
  void SetInt64(const std::string& name, int64_t value) {
    SetInt64(layout_->Find(name), value);
  }
  void SetDouble(size_t column, double value) {
    layout_->SetDouble(record(), column, value);
  }
  void SetDouble(const std::string& name, double value) {
    SetDouble(layout_->Find(name), value);
  }
  void SetDecimal(size_t column, const std::string& digits, int32_t scale) {
    layout_->SetDecimal(record(), column, digits, scale);
  }

  // Up to `max_records` records from the walk's place forward into
  // `columns` (each with its column and kind set); returns the count, 0 at
  // the end. A TEXT or BYTES buffer of `text_bytes` per column that fills
  // ends the batch early; the next one goes on from there.
  size_t ReadBatch(std::vector<BatchColumn>& columns, size_t max_records,
                   size_t text_bytes = 1 << 20) {
    std::vector<q9dos_column_batch> batch(columns.size());
    std::vector<std::vector<uint64_t>> offsets(columns.size());
    std::vector<std::vector<char>> bytes(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
      BatchColumn& column = columns[i];
      q9dos_column_batch& c = batch[i];
      c.column = column.column;
      c.kind = column.kind;
      column.valid.assign(max_records, 0);
      c.valid = column.valid.data();
      if (column.kind == Q9DOS_KIND_TEXT || column.kind == Q9DOS_KIND_BYTES) {
        offsets[i].assign(max_records + 1, 0);
        bytes[i].resize(text_bytes);
        c.values = offsets[i].data();
        c.bytes = bytes[i].data();
        c.bytes_capacity = bytes[i].size();
      } else if (column.kind == Q9DOS_KIND_REAL) {
        column.reals.assign(max_records, 0);
        c.values = column.reals.data();
      } else {
        column.integers.assign(max_records, 0);
        c.values = column.integers.data();
      }
    }
    size_t count = 0;
    detail::Check(
        q9dos_read_batch(handle_, batch.data(), batch.size(), max_records, &count));
    for (size_t i = 0; i < columns.size(); ++i) {
      BatchColumn& column = columns[i];
      column.valid.resize(count);
      column.integers.resize(column.integers.empty() ? 0 : count);
      column.reals.resize(column.reals.empty() ? 0 : count);
      column.texts.clear();
      for (size_t r = 0; r < count && !offsets[i].empty(); ++r)
        column.texts.emplace_back(bytes[i].data() + offsets[i][r],
                                  offsets[i][r + 1] - offsets[i][r]);
    }
    return count;
  }

 private:
  const uint8_t* Record() const { return q9dos_record(handle_); }

  const Layout* layout_;
  q9dos_file* handle_ = nullptr;
};

}  // namespace q9dos

#endif  // Q9DOS_Q9DOS_HPP_
