// ReadCsv splits plain lines itself and hands the others to libcsv; the rows
// must be those libcsv alone reads from the whole text.
#include <csv.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/q9dos/csv_text.h"

namespace q9dos {

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Collected {
  std::vector<std::string> fields;
  Rows rows;
};

// The rows libcsv reads from all of `text` at once; false on an error.
bool LibcsvRows(const std::string& text, char delimiter, Rows* rows) {
  csv_parser parser;
  csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL);
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  Collected collected;
  const auto on_field = [](void* data, size_t length, void* context) {
    static_cast<Collected*>(context)->fields.emplace_back(static_cast<char*>(data),
                                                          length);
  };
  const auto on_row = [](int, void* context) {
    auto* c = static_cast<Collected*>(context);
    c->rows.push_back(std::move(c->fields));
    c->fields.clear();
  };
  bool ok = csv_parse(&parser, text.data(), text.size(), on_field, on_row, &collected) ==
                text.size() &&
            csv_fini(&parser, on_field, on_row, &collected) == 0;
  csv_free(&parser);
  *rows = collected.rows;
  return ok;
}

TEST(ReadCsv, ReadsTheRowsLibcsvReads) {
  const struct {
    const char* text;
    char delimiter;
  } kCases[] = {
      {"ID,NAME\r\n1,Ann\r\n2,Bo\r\n", ','},
      {"a,b\n\n\r\n3,4\n", ','},                     // blank lines
      {"a, b ,c\n d,e\t\n", ','},                    // blanks libcsv trims
      {"a,\"x\r\ny\",b\n1,2\n\"q\"\"t\",3\n", ','},  // a quoted line end, quotes
      {"a,b,\n,,\n,\n", ','},                        // empty fields
      {"a\tb c\t\n1\t 2\n", '\t'},                   // tab delimiter, blanks
      {"a;b\r1;2\r\n3;4", ';'},                      // a bare CR, no last line end
      {"a,b\n1,\"open\n2,3\n", ','},                 // never closed: an error
      {"a,b\n1,x\"y\n", ','},                        // a quote inside: an error
      {"a,\"\"\n\"\",b\n", ','},
  };
  for (const auto& c : kCases) {
    Rows want;
    const bool ok = LibcsvRows(c.text, c.delimiter, &want);
    Rows got;
    std::istringstream in(c.text);
    const std::string problem = ReadCsv(
        in,
        [&](const std::vector<std::string>& fields, uint64_t) {
          got.push_back(fields);
          return true;
        },
        [](uint64_t) {}, c.delimiter);
    EXPECT_EQ(problem.empty(), ok) << c.text << ": " << problem;
    if (ok) {
      EXPECT_EQ(got, want) << c.text;
    }
  }
}

// A row spanning lines (a quoted line break) is named by its first line,
// where a person looking for it starts.
TEST(ReadCsv, NamesTheLineEachRowStartsOn) {
  std::istringstream in("a,b\n1,\"two\nlines\"\n3,4\n");
  std::vector<uint64_t> lines;
  ReadCsv(
      in,
      [&](const std::vector<std::string>&, uint64_t line) {
        lines.push_back(line);
        return true;
      },
      [](uint64_t) {});
  EXPECT_EQ(lines, (std::vector<uint64_t>{1, 2, 4}));
}

}  // namespace

}  // namespace q9dos
