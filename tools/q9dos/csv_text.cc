#include "tools/q9dos/csv_text.h"

#include <csv.h>

namespace {

bool NeedsQuotes(const std::string& field) {
  return field.find_first_of(",\"\r\n") != std::string::npos ||
         (!field.empty() && (field.front() == ' ' || field.back() == ' '));
}

struct CsvState {
  std::vector<std::string> fields;
  std::vector<std::vector<std::string>> rows;
};

void OnField(void* data, size_t length, void* context) {
  auto* state = static_cast<CsvState*>(context);
  state->fields.emplace_back(static_cast<const char*>(data), length);
}

void OnRowEnd(int /*terminator*/, void* context) {
  auto* state = static_cast<CsvState*>(context);
  state->rows.push_back(std::move(state->fields));
  state->fields.clear();
}

// Frees the parser on every way out, exceptions from the row callback too.
struct ParserGuard {
  csv_parser* parser;
  ~ParserGuard() { csv_free(parser); }
};

}  // namespace

void WriteCsvRow(std::ostream& out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out << ',';
    if (!NeedsQuotes(fields[i])) {
      out << fields[i];
      continue;
    }
    out << '"';
    for (char c : fields[i]) out << (c == '"' ? "\"\"" : std::string(1, c));
    out << '"';
  }
  out << "\r\n";
}

std::string ReadCsv(std::istream& in,
                    const std::function<bool(const std::vector<std::string>&,
                                             uint64_t line)>& row,
                    const std::function<void(uint64_t bytes)>& progress) {
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0)
    return "cannot start the CSV reader";
  ParserGuard guard{&parser};
  CsvState state;
  std::string line, problem;
  uint64_t line_number = 0, bytes = 0;
  bool stopped = false;
  auto deliver = [&]() {
    for (auto& fields : state.rows) {
      if (!stopped && !row(fields, line_number)) stopped = true;
    }
    state.rows.clear();
  };
  while (!stopped && std::getline(in, line)) {
    ++line_number;
    bytes += line.size() + 1;
    line += '\n';
    if (csv_parse(&parser, line.data(), line.size(), OnField, OnRowEnd, &state) !=
        line.size()) {
      problem = "line " + std::to_string(line_number) + ": " +
                csv_strerror(csv_error(&parser));
      break;
    }
    deliver();
    progress(bytes);
  }
  if (problem.empty() && !stopped) {
    if (csv_fini(&parser, OnField, OnRowEnd, &state) != 0)
      problem = "line " + std::to_string(line_number) + ": " +
                csv_strerror(csv_error(&parser));
    else
      deliver();
  }
  return problem;
}
