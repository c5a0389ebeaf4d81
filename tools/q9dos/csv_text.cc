#include "tools/q9dos/csv_text.h"

#include <csv.h>

#include <cctype>

namespace q9dos {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool NeedsQuotes(const std::string& field, char delimiter) {
  return field.find_first_of("\"\r\n") != std::string::npos ||
         field.find(delimiter) != std::string::npos ||
         (!field.empty() && (field.front() == ' ' || field.back() == ' '));
}

struct CsvState {
  std::vector<std::string> fields;
  uint64_t row_start = 0;  // the line the row being read began on
  std::vector<std::vector<std::string>> rows;
  std::vector<uint64_t> row_starts;  // of `rows`
};

// libcsv's parser state between rows (its ROW_NOT_BEGUN): the next line
// starts a row rather than continuing a quoted value.
constexpr int kBetweenRows = 0;

void OnField(void* data, size_t length, void* context) {
  auto* state = static_cast<CsvState*>(context);
  state->fields.emplace_back(static_cast<const char*>(data), length);
}

void OnRowEnd(int /*terminator*/, void* context) {
  auto* state = static_cast<CsvState*>(context);
  state->rows.push_back(std::move(state->fields));
  state->row_starts.push_back(state->row_start);
  state->fields.clear();
}

// Splits a line that libcsv would read as one row of plain fields: no
// quote, no line end but a last "\r", no field starting or ending with a
// blank or tab (which libcsv trims). Returns false, leaving `fields`
// unspecified, for any other line, which then goes to libcsv.
bool SplitPlainLine(const std::string& line, char delimiter,
                    std::vector<std::string>* fields) {
  size_t end = line.size();
  if (end > 0 && line[end - 1] == '\r') --end;
  if (end == 0) return false;
  size_t count = 0;
  size_t start = 0;
  for (;;) {
    size_t stop = start;
    while (stop < end && line[stop] != delimiter) {
      const char c = line[stop];
      if (c == '"' || c == '\r' || c == '\n') return false;
      ++stop;
    }
    if (stop > start) {
      const char first = line[start], last = line[stop - 1];
      if (first == ' ' || first == '\t' || last == ' ' || last == '\t') return false;
    }
    if (count == fields->size()) fields->emplace_back();
    (*fields)[count++].assign(line, start, stop - start);
    if (stop == end) break;
    start = stop + 1;
  }
  fields->resize(count);
  return true;
}

// Frees the parser on every way out, exceptions from the row callback too.
struct ParserGuard {
  csv_parser* parser;
  ~ParserGuard() { csv_free(parser); }
};

// libcsv's sentence for a strict parse error names its option, not the
// text; this says what is wrong with the text.
std::string CsvProblem(csv_parser* parser) {
  const int error = csv_error(parser);
  if (error == CSV_EPARSE)
    return "a quote inside a value that does not start with one, or text after a "
           "closing quote (a value with quotes is quoted whole, its quotes doubled)";
  return csv_strerror(error);
}

}  // namespace

std::string ParseCsvDelimiter(const std::string& text, char* delimiter) {
  if (text == "tab" || text == "\t") {
    *delimiter = '\t';
    return "";
  }
  if (text.size() != 1)
    return "--delimiter \"" + text + "\" is not one character (e.g. ; or tab)";
  const char c = text[0];
  if (c == '"' || c == ' ' || c == '\r' || c == '\n' || c == '.' || c == '-' ||
      c == '+' || isalnum(static_cast<unsigned char>(c)) ||
      static_cast<unsigned char>(c) >= 0x80)
    return "--delimiter \"" + text + "\" cannot delimit CSV fields (e.g. , ; | or tab)";
  *delimiter = c;
  return "";
}

std::string DecimalCommaAsPoint(const std::string& text) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
      text.find('.') != std::string::npos)
    return text;
  std::string point = text;
  point[comma] = '.';
  return point;
}

std::string DecimalPointAsComma(const std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos || text.find(',') != std::string::npos) return text;
  std::string comma = text;
  comma[point] = ',';
  return comma;
}

void WriteCsvRow(std::ostream& out, const std::vector<std::string>& fields,
                 char delimiter) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out << delimiter;
    if (!NeedsQuotes(fields[i], delimiter)) {
      out << fields[i];
      continue;
    }
    out << '"';
    for (char c : fields[i]) out << (c == '"' ? "\"\"" : std::string(1, c));
    out << '"';
  }
  out << "\r\n";
}

std::string ReadCsv(
    std::istream& in,
    const std::function<bool(const std::vector<std::string>&, uint64_t line)>& row,
    const std::function<void(uint64_t bytes)>& progress, char delimiter) {
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0)
    return "cannot start the CSV reader";
  ParserGuard guard{&parser};
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  CsvState state;
  std::string line, problem;
  uint64_t line_number = 0, bytes = 0;
  bool stopped = false;
  // Whether the lines so far leave libcsv inside a quoted field: they then
  // hold an odd number of quotes, since in strict mode any quote out of
  // place is an error.
  bool in_quotes = false;
  std::vector<std::string> plain;
  auto deliver = [&]() {
    for (size_t i = 0; i < state.rows.size(); ++i) {
      if (!stopped && !row(state.rows[i], state.row_starts[i])) stopped = true;
    }
    state.rows.clear();
    state.row_starts.clear();
  };
  while (!stopped && std::getline(in, line)) {
    ++line_number;
    bytes += line.size() + 1;
    if (line_number == 1 && line.compare(0, 3, kByteOrderMark) == 0) line.erase(0, 3);
    if (!in_quotes && SplitPlainLine(line, delimiter, &plain)) {
      if (!row(plain, line_number)) stopped = true;
      progress(bytes);
      continue;
    }
    for (char c : line) in_quotes ^= c == '"';
    line += '\n';
    if (parser.pstate == kBetweenRows && state.fields.empty())
      state.row_start = line_number;
    if (csv_parse(&parser, line.data(), line.size(), OnField, OnRowEnd, &state) !=
        line.size()) {
      problem = "line " + std::to_string(line_number) + ": " + CsvProblem(&parser);
      break;
    }
    deliver();
    progress(bytes);
  }
  if (problem.empty() && !stopped) {
    if (csv_fini(&parser, OnField, OnRowEnd, &state) != 0)
      problem = "line " + std::to_string(line_number) +
                (csv_error(&parser) == CSV_EPARSE
                     ? ": a quoted value is not closed before the end of the input"
                     : ": " + CsvProblem(&parser));
    else
      deliver();
  }
  return problem;
}

}  // namespace q9dos
