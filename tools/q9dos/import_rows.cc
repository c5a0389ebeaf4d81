/*
 * Turns each row of an import's input into a record of the layout and hands it on. Read passes
 * ReadRows callbacks that work row by row. Column names come once from a CSV header, or from each
 * JSON line. Each row clears the record, writes its non-empty values through the codec, and calls
 * take only when every value was accepted. Problems either throw at the first one or, once
 * ListProblems has set a list, are listed with input:line while the bad row is dropped. The flags
 * in named record which columns were named, for Unnamed to report afterwards.
 */
#include "tools/q9dos/import_rows.h"

#include <utility>

#include "host/host_errors.h"
#include "layout/base/hex_text.h"
#include "layout/base/record_error.h"

namespace q9dos {

namespace {

// A CSV names its columns once, in its header.
constexpr const char* kCsvHeaderLine = "1";

// Whether `text` is well-formed UTF-8 (lead and continuation bytes; the
// code page's conversion checks the rest).
bool IsUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the sequence length. For example, "é" is C3 A9: C3 & E0 is
    // C0, so the length is 2, and A9 & C0 is 80, so it is accepted. A stray continuation byte used
    // as a lead gets length 0 and is refused.
    const size_t length = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
    // Leads C0 and C1 could only encode ASCII in two bytes, so they are refused, as is a sequence
    // that runs past the end of the text.
    if (length == 0 || at + length > text.size() || (length == 2 && lead < 0xC2))
      return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return false;
    at += length;
  }
  return true;
}

bool AllEmpty(const NamedValues& values) {
  for (const auto& value : values)
    if (!value.second.empty()) return false;
  return true;
}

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
  // Every column starts unflagged, so the header callback can flag a CSV's columns even when no
  // row follows.
  if (named != nullptr) named->assign(layout_.Columns().size(), false);
  const auto mark = [named](const std::vector<size_t>& columns) {
    if (named != nullptr)
      for (size_t column : columns)
        if (column != kNoColumn) (*named)[column] = true;
  };
  uint64_t count = 0;
  // Reset on each call, so BlankRows reports only the last Read.
  blank_rows_ = 0;
  std::vector<size_t> header;
  const std::string problem = ReadRows(
      in, format_, dialect_, layout_,
      [&](const NamedValues& values, uint64_t line) {
        // Only a CSV skips all-empty rows. A JSON line whose values are all empty is still taken
        // as a cleared record.
        if (format_ == RowFormat::kCsv && AllEmpty(values)) {
          ++blank_rows_;
          return;
        }
        const auto where = [&] { return input_ + ":" + std::to_string(line); };
        std::vector<size_t> own;
        // A JSON line names its own columns, so they are resolved and flagged per line. A CSV
        // reuses the header that the header callback resolved.
        if (format_ != RowFormat::kCsv) {
          own = ColumnsOf(values, where());
          mark(own);
        }
        const std::vector<size_t>& columns = format_ == RowFormat::kCsv ? header : own;
        // Clearing first keeps the previous row's values out of columns that this row leaves empty
        // or omits.
        layout_.Clear(record);
        bool good = true;
        // The loop goes on after a refused value so that every bad value of the row gets listed,
        // while good keeps the row from being taken.
        for (size_t i = 0; i < values.size(); ++i) {
          const std::string& text = values[i].second;
          // The cleared value stays; a column listed as unknown has none.
          if (text.empty() || columns[i] == kNoColumn) continue;
          const std::string& name = layout_.Columns()[columns[i]].name;
          std::string why;
          // Checked before the codec, so that text which is not UTF-8 gets the code-page hint
          // instead of the codec's refusal.
          if (!IsUtf8(text))
            why = "field " + name + ": " +
                  HexValue(reinterpret_cast<const uint8_t*>(text.data()), text.size()) +
                  " is not UTF-8 text; name the input's code page with "
                  "--input-encoding (a spreadsheet's CSV is often 1252)";
          else if (std::string refused =
                       codec_.Write(columns[i], FieldInput::Text(text), record);
                   !refused.empty())
            why = codec_.Refusal("field " + name, columns[i], refused);
          if (why.empty()) continue;
          Problem(where() + ": " + why);
          good = false;
        }
        if (!good) return;
        take();
        ++count;
      },
      [&](uint64_t bytes) { progress(bytes, count); },
      [&](const std::vector<std::string>& names) {
        NamedValues unset;
        for (const std::string& name : names) unset.emplace_back(name, "");
        header = ColumnsOf(unset, input_ + ":" + kCsvHeaderLine);
        mark(header);
      },
      problems_ == nullptr ? MalformedRow()
                           : [this](const std::string& why, uint64_t line) {
                               problems_->push_back(input_ + ":" + std::to_string(line) +
                                                    ": " + why);
                             });
  // A problem that ReadRows returns is thrown even when problems are being listed.
  if (!problem.empty()) throw RecordError(kErrInvalidData, input_ + ": " + problem);
  return count;
}

void ImportRows::Problem(const std::string& problem) const {
  if (problems_ == nullptr) throw RecordError(kErrInvalidData, problem);
  problems_->push_back(problem);
}

std::vector<std::string> ImportRows::Unnamed(const std::vector<bool>& named) const {
  std::vector<std::string> names;
  // Columns the codec cannot write are left out. named must hold one flag per column, as Read
  // assigns it.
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
  // Without a list, the whole row goes to the codec at once, which throws at the first unknown
  // name.
  if (problems_ == nullptr) return codec_.ColumnsOf(names, where);
  // Each name alone, so that every unknown one is listed; a name given
  // twice counts once.
  std::vector<size_t> columns;
  std::vector<std::string> good;
  // Each name is resolved along with the names already accepted. For names a, zz, b with zz
  // unknown: {a} resolves, {a,zz} throws and zz is listed, and {a,b} resolves b. The result is
  // [a's column, kNoColumn, b's column].
  for (const std::string& name : names) {
    try {
      std::vector<std::string> with = good;
      with.push_back(name);
      columns.push_back(codec_.ColumnsOf(with, where).back());
      good = std::move(with);
    } catch (const RecordError& error) {
      problems_->push_back(error.what());
      columns.push_back(kNoColumn);
    }
  }
  return columns;
}

}  // namespace q9dos
