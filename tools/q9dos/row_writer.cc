/*
 * Writes records as CSV or JSON-lines rows into a string buffer. The buffer goes to the stream
 * once it reaches 1 MiB, as well as at Begin, on a failed row and in the destructor. The
 * constructor prepares each chosen column's text, whether it takes a decimal comma, and its quoted
 * JSON key, so each row only appends. When a JSON row would repeat a column name and no blank mask
 * is given, rows go through WriteReference instead, which uses the layout's decoders and
 * WriteRecordJson. A blank mask leaves columns empty in CSV or null in JSON.
 */
#include "tools/q9dos/row_writer.h"

#include <set>
#include <utility>

#include "layout/base/json_lines.h"
#include "layout/codec/record_json.h"
#include "tools/q9dos/csv_text.h"
#include "tools/q9dos/row_source.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

// The buffer goes to the stream once it holds this much.
constexpr size_t kFlushBytes = 1 << 20;

// Whether WriteCsvRow would quote this field.
bool NeedsQuotes(const char* text, size_t length, char delimiter) {
  if (length > 0 && (text[0] == ' ' || text[length - 1] == ' ')) return true;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '"' || c == '\r' || c == '\n' || c == delimiter) return true;
  }
  return false;
}

}  // namespace

RowFormat ParseRowFormat(const std::string& name) {
  if (name == "csv") return RowFormat::kCsv;
  if (name == "json") return RowFormat::kJson;
  throw UsageError("format \"" + name + "\" is not csv or json");
}

RecordRowWriter::RecordRowWriter(const RecordLayout& layout, RowFormat format,
                                 std::ostream& out, std::vector<size_t> columns)
    : layout_(layout), format_(format), out_(out), columns_(std::move(columns)) {
  std::set<std::string> names;
  for (size_t c : columns_) {
    const Column& column = layout_.Columns()[c];
    texts_.emplace_back(layout_, c);
    takes_comma_.push_back(TakesDecimalComma(column.field));
    std::string key;
    AppendJsonString(column.name.data(), column.name.size(), &key);
    json_keys_.push_back(key + ":");
    // A name twice is one key of the JSON object, which the library keeps.
    if (!names.insert(column.name).second && format_ == RowFormat::kJson)
      reference_ = true;
  }
}

RecordRowWriter::~RecordRowWriter() {
  if (!buffer_.empty())
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
}

void RecordRowWriter::Begin() {
  if (format_ != RowFormat::kCsv) return;
  Flush();
  std::vector<std::string> names;
  for (size_t c : columns_) names.push_back(layout_.Columns()[c].name);
  // Begin flushes first so that rows already buffered reach out_ before the header, which is
  // written straight to the stream.
  WriteCsvRow(out_, names, csv_.delimiter);
}

void RecordRowWriter::Flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

void RecordRowWriter::Write(const uint8_t* record, const std::vector<bool>* blank) {
  if (reference_ && blank == nullptr) {
    WriteReference(record);
    return;
  }
  const size_t start = buffer_.size();
  try {
    if (format_ == RowFormat::kCsv)
      AppendCsvRow(record, blank);
    else
      AppendJsonRow(record, blank);
  } catch (...) {
    // The bytes of the failed row are cut off, and the whole rows before it are flushed before
    // rethrowing, so the output holds every row written before the failure.
    buffer_.resize(start);  // no part of a row that failed
    Flush();
    throw;
  }
  // With kFlushBytes at 1 << 20, a buffer reaching 1048576 bytes is written out after the row that
  // filled it.
  if (buffer_.size() >= kFlushBytes) Flush();
}

void RecordRowWriter::AppendCsvRow(const uint8_t* record,
                                   const std::vector<bool>* blank) {
  for (size_t i = 0; i < texts_.size(); ++i) {
    if (i > 0) buffer_.push_back(csv_.delimiter);
    if (blank != nullptr && (*blank)[i]) continue;
    const size_t start = buffer_.size();
    texts_[i].Append(record, &buffer_);
    if (csv_.decimal_comma && takes_comma_[i]) {
      // DecimalPointAsComma, in place.
      const size_t point = buffer_.find('.', start);
      if (point != std::string::npos && buffer_.find(',', start) == std::string::npos)
        buffer_[point] = ',';
    }
    // Quoting is decided after the comma conversion, so with a comma delimiter and a decimal
    // comma, 12,50 is written as "12,50".
    if (!NeedsQuotes(buffer_.data() + start, buffer_.size() - start, csv_.delimiter))
      continue;
    const std::string value = buffer_.substr(start);
    buffer_.resize(start);
    buffer_.push_back('"');
    for (char c : value) {
      // Quotes inside are doubled: a"b is written as "a""b".
      if (c == '"') buffer_.push_back('"');
      buffer_.push_back(c);
    }
    buffer_.push_back('"');
  }
  buffer_.append("\r\n");
}

void RecordRowWriter::AppendJsonRow(const uint8_t* record,
                                    const std::vector<bool>* blank) {
  std::string& value = scratch_;
  buffer_.push_back('{');
  for (size_t i = 0; i < texts_.size(); ++i) {
    if (i > 0) buffer_.push_back(',');
    buffer_.append(json_keys_[i]);
    if (blank != nullptr && (*blank)[i]) {
      buffer_.append("null");
      continue;
    }
    value.clear();
    // A true return from Append writes the text as a bare JSON number; a false one writes it as a
    // JSON string.
    if (texts_[i].Append(record, &value))
      AppendJsonNumber(value.data(), value.size(), &buffer_);
    else
      AppendJsonString(value.data(), value.size(), &buffer_);
  }
  buffer_.append("}\n");
}

void RecordRowWriter::WriteReference(const uint8_t* record) {
  Flush();
  if (format_ == RowFormat::kCsv) {
    std::vector<std::string> values;
    for (size_t c : columns_) {
      values.push_back(layout_.Decode(c, record));
      if (csv_.decimal_comma && TakesDecimalComma(layout_.Columns()[c].field))
        values.back() = DecimalPointAsComma(values.back());
    }
    WriteCsvRow(out_, values, csv_.delimiter);
    return;
  }
  WriteRecordJson(layout_, columns_, record, out_);
}

}  // namespace q9dos
