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
    const std::function<void(uint64_t bytes, uint64_t records)>& progress) const {
  uint64_t count = 0;
  std::vector<size_t> header;
  const std::string problem = ReadRows(
      in, format_, dialect_, layout_,
      [&](const NamedValues& values, uint64_t line) {
        const std::string where = input_ + ":" + std::to_string(line);
        std::vector<size_t> own;
        if (format_ != RowFormat::kCsv) own = ColumnsOf(values, where);
        const std::vector<size_t>& columns = format_ == RowFormat::kCsv ? header : own;
        layout_.Clear(record);
        for (size_t i = 0; i < values.size(); ++i) {
          if (values[i].second.empty()) continue;  // the cleared value stays
          const std::string why =
              codec_.Write(columns[i], FieldInput::Text(values[i].second), record);
          if (!why.empty())
            throw RecordError(
                kErrInvalidData,
                where + ": " +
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
      });
  if (!problem.empty()) throw RecordError(kErrInvalidData, input_ + ": " + problem);
  return count;
}

std::vector<size_t> ImportRows::ColumnsOf(const NamedValues& values,
                                          const std::string& where) const {
  std::vector<std::string> names;
  names.reserve(values.size());
  for (const auto& named : values) names.push_back(named.first);
  return codec_.ColumnsOf(names, where);
}

}  // namespace q9dos
