/*
 * Reads import rows from CSV or JSON lines into NamedValues and hands each to a callback with its
 * line number. CSV goes through ReadCsv: the first row becomes the header and decides once per
 * column whether a decimal comma is read as a point, and every later row must match its width.
 * JSON is read line by line with ParseJsonLine. A malformed row either stops the reading with a
 * message naming its line or, when a MalformedRow handler is given, is reported and skipped.
 */
#include "tools/q9dos/row_source.h"

#include "layout/base/json_lines.h"
#include "runtime/records/field_types.h"
#include "tools/q9dos/csv_text.h"

namespace q9dos {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool ColumnTakesDecimalComma(const RecordLayout& layout, const std::string& name) {
  const int column = layout.FindColumn(name);
  // FindColumn gives a negative index for a header name the layout lacks, and such a column never
  // has its comma converted.
  return column >= 0 &&
         TakesDecimalComma(layout.Columns()[static_cast<size_t>(column)].field);
}

std::string ReadCsvRows(std::istream& in, const CsvDialect& dialect,
                        const RecordLayout* layout,
                        const std::function<void(const NamedValues&, uint64_t line)>& row,
                        const std::function<void(uint64_t bytes)>& progress,
                        const HeaderNames& names, const MalformedRow& malformed) {
  std::vector<bool> decimal_comma;  // by the header's columns
  std::vector<std::string> header;
  NamedValues values;
  std::string problem;
  std::string csv_problem = ReadCsv(
      in,
      [&](const std::vector<std::string>& fields, uint64_t line) {
        if (header.empty()) {
          header = fields;
          if (names) names(header);
          for (const std::string& name : header)
            decimal_comma.push_back(dialect.decimal_comma && layout != nullptr &&
                                    ColumnTakesDecimalComma(*layout, name));
          // The header row itself is never passed to `row`.
          return true;
        }
        if (fields.size() != header.size()) {
          const std::string why = std::to_string(fields.size()) + " values for " +
                                  std::to_string(header.size()) + " columns";
          if (malformed) {
            malformed(why, line);
            return true;
          }
          problem = "line " + std::to_string(line) + ": " + why;
          // Returning false ends the reading; `problem` then takes precedence over ReadCsv's own
          // result when the two are combined below.
          return false;
        }
        // The header's names once; each row assigns its texts.
        if (values.empty())
          for (const std::string& name : header) values.emplace_back(name, "");
        for (size_t i = 0; i < fields.size(); ++i) {
          if (decimal_comma[i])
            values[i].second = DecimalCommaAsPoint(fields[i]);
          else
            values[i].second.assign(fields[i]);
        }
        row(values, line);
        return true;
      },
      progress, dialect.delimiter);
  return problem.empty() ? csv_problem : problem;
}

std::string ReadJsonRows(
    std::istream& in, const std::function<void(const NamedValues&, uint64_t line)>& row,
    const std::function<void(uint64_t bytes)>& progress,
    const MalformedRow& malformed = nullptr) {
  std::string text;
  uint64_t line = 0, bytes = 0;
  while (std::getline(in, text)) {
    ++line;
    // Adds one for the newline getline drops; a CRLF line keeps its \r in `text`, so "{}\r\n"
    // counts 3 + 1 = 4 bytes.
    bytes += text.size() + 1;
    // The byte-order mark is stripped only from the first line.
    if (line == 1 && text.compare(0, 3, kByteOrderMark) == 0) text.erase(0, 3);
    // Blank or whitespace-only lines, a lone \r among them, are skipped but still counted in the
    // line numbers.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    NamedValues values;
    std::string why = ParseJsonLine(text, &values);
    if (!why.empty()) {
      if (!malformed) return "line " + std::to_string(line) + ": " + why;
      malformed(why, line);
      continue;
    }
    row(values, line);
    // Progress is reported only after a row has been handed over, not for blank or malformed
    // lines.
    progress(bytes);
  }
  return "";
}

}  // namespace

bool TakesDecimalComma(const DescriptorField& field) {
  return field.type == kTypePackedDecimal || field.type == kTypeUnpackedDecimal ||
         field.type == kTypeReal4 || field.type == kTypeReal8;
}

std::string ReadRows(std::istream& in, RowFormat format,
                     const std::function<void(const NamedValues&, uint64_t line)>& row,
                     const std::function<void(uint64_t bytes)>& progress) {
  // Without a layout no decimal comma applies, there is no header callback, and with no
  // MalformedRow handler the first bad row stops the reading.
  return format == RowFormat::kCsv
             ? ReadCsvRows(in, CsvDialect(), nullptr, row, progress, nullptr, nullptr)
             : ReadJsonRows(in, row, progress);
}

std::string ReadRows(std::istream& in, RowFormat format, const CsvDialect& dialect,
                     const RecordLayout& layout,
                     const std::function<void(const NamedValues&, uint64_t line)>& row,
                     const std::function<void(uint64_t bytes)>& progress,
                     const HeaderNames& header, const MalformedRow& malformed) {
  return format == RowFormat::kCsv
             ? ReadCsvRows(in, dialect, &layout, row, progress, header, malformed)
             : ReadJsonRows(in, row, progress, malformed);
}

}  // namespace q9dos
