#include "tools/q9dos/import_rows.h"

#include <utility>

#include "host/host_errors.h"
#include "layout/base/record_error.h"

namespace q9dos {

namespace {

// A CSV names its columns once, in its header.
constexpr const char* kCsvHeaderLine = "1";

}  // namespace

ImportRows::ImportRows(const RecordLayout& layout, RowFormat format, std::string input,
                       CsvDialect dialect)
    : layout_(layout),
      codec_(layout),
      format_(format),
      input_(std::move(input)),
      dialect_(dialect) {}

uint64_t ImportRows::Read(
    std::istream& in, uint8_t* record, const std::function<void()>& take,
    const std::function<void(uint64_t bytes, uint64_t records)>& progress,
    std::vector<bool>* named) const {
  if (named != nullptr) named->assign(layout_.Columns().size(), false);
  const auto mark = [named](const std::vector<size_t>& columns) {
    if (named != nullptr)
      for (size_t column : columns) (*named)[column] = true;
  };
  uint64_t count = 0;
  std::vector<size_t> header;
  const std::string problem = ReadRows(
      in, format_, dialect_, layout_,
      [&](const NamedValues& values, uint64_t line) {
        const auto where = [&] { return input_ + ":" + std::to_string(line); };
        std::vector<size_t> own;
        if (format_ != RowFormat::kCsv) {
          own = ColumnsOf(values, where());
          mark(own);
        }
        const std::vector<size_t>& columns = format_ == RowFormat::kCsv ? header : own;
        layout_.Clear(record);
        for (size_t i = 0; i < values.size(); ++i) {
          if (values[i].second.empty()) continue;  // the cleared value stays
          const std::string why =
              codec_.Write(columns[i], FieldInput::Text(values[i].second), record);
          if (!why.empty())
            throw RecordError(
                kErrInvalidData,
                where() + ": " +
                    codec_.Refusal("field " + layout_.Columns()[columns[i]].name,
                                   columns[i], why));
        }
        take();
        ++count;
      },
      [&](uint64_t bytes) { progress(bytes, count); },
      [&](const std::vector<std::string>& names) {
        NamedValues unset;
        for (const std::string& name : names) unset.emplace_back(name, "");
        header = ColumnsOf(unset, input_ + ":" + kCsvHeaderLine);
        mark(header);
      });
  if (!problem.empty()) throw RecordError(kErrInvalidData, input_ + ": " + problem);
  return count;
}

std::vector<std::string> ImportRows::Unnamed(const std::vector<bool>& named) const {
  std::vector<std::string> names;
  for (size_t column = 0; column < layout_.Columns().size(); ++column)
    if (!named[column] && codec_.Unwritable(column).empty())
      names.push_back(layout_.Columns()[column].name);
  return names;
}

std::vector<size_t> ImportRows::ColumnsOf(const NamedValues& values,
                                          const std::string& where) const {
  std::vector<std::string> names;
  names.reserve(values.size());
  for (const auto& named : values) names.push_back(named.first);
  return codec_.ColumnsOf(names, where);
}

}  // namespace q9dos
