#include "tools/q9dos/import_rows.h"

#include <set>
#include <utility>

#include "host/host_errors.h"
#include "layout/record_error.h"

namespace {

// A CSV names its columns once, in its header.
constexpr const char* kCsvHeaderLine = "1";

}  // namespace

ImportRows::ImportRows(const RecordLayout& layout, RowFormat format, std::string input,
                       CsvDialect dialect)
    : layout_(layout), format_(format), input_(std::move(input)), dialect_(dialect) {}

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
          const std::string why = layout_.Encode(columns[i], values[i].second, record);
          if (!why.empty()) throw RecordError(kErrInvalidData, where + ": " + why);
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
  std::vector<size_t> columns;
  std::set<size_t> seen;
  for (const auto& [name, text] : values) {
    int found;
    try {
      found = layout_.FindColumn(name);
    } catch (const RecordError& e) {
      throw RecordError(e.HostError(), where + ": " + e.what());
    }
    if (found < 0)
      throw RecordError(kErrInvalidData, where + ": \"" + name +
                                             "\" is not a field of the layout (its fields: " +
                                             ImportableNames() + ")");
    const size_t column = static_cast<size_t>(found);
    const Column& field = layout_.Columns()[column];
    if (field.overlay)
      throw RecordError(kErrInvalidData, where + ": field " + name +
                                             " lies over another field; give that field instead");
    if (!seen.insert(column).second)
      throw RecordError(kErrInvalidData, where + ": field " + field.name + " given twice");
    columns.push_back(column);
  }
  return columns;
}

std::string ImportRows::ImportableNames() const {
  std::string names;
  for (const Column& column : layout_.Columns()) {
    if (column.overlay) continue;
    names += (names.empty() ? "" : ", ") + column.name;
  }
  return names;
}
