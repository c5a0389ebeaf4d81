#include "tools/q9dos/row_source.h"

#include "layout/json_lines.h"
#include "tools/q9dos/csv_text.h"

namespace {

std::string ReadCsvRows(
    std::istream& in,
    const std::function<void(const NamedValues&, uint64_t line)>& row,
    const std::function<void(uint64_t bytes)>& progress) {
  std::vector<std::string> header;
  std::string problem;
  std::string csv_problem = ReadCsv(
      in,
      [&](const std::vector<std::string>& fields, uint64_t line) {
        if (header.empty()) {
          header = fields;
          return true;
        }
        if (fields.size() != header.size()) {
          problem = "line " + std::to_string(line) + ": " +
                    std::to_string(fields.size()) + " values for " +
                    std::to_string(header.size()) + " columns";
          return false;
        }
        NamedValues values;
        for (size_t i = 0; i < fields.size(); ++i)
          values.emplace_back(header[i], fields[i]);
        row(values, line);
        return true;
      },
      progress);
  return problem.empty() ? csv_problem : problem;
}

std::string ReadJsonRows(
    std::istream& in,
    const std::function<void(const NamedValues&, uint64_t line)>& row,
    const std::function<void(uint64_t bytes)>& progress) {
  std::string text;
  uint64_t line = 0, bytes = 0;
  while (std::getline(in, text)) {
    ++line;
    bytes += text.size() + 1;
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    NamedValues values;
    std::string why = ParseJsonLine(text, &values);
    if (!why.empty()) return "line " + std::to_string(line) + ": " + why;
    row(values, line);
    progress(bytes);
  }
  return "";
}

}  // namespace

std::string ReadRows(std::istream& in, RowFormat format,
                     const std::function<void(const NamedValues&, uint64_t line)>& row,
                     const std::function<void(uint64_t bytes)>& progress) {
  return format == RowFormat::kCsv ? ReadCsvRows(in, row, progress)
                                   : ReadJsonRows(in, row, progress);
}
