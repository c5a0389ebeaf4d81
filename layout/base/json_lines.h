// JSON lines: one object a line, the columns as keys in layout order.
// Integer and real fields are JSON numbers, except the infinities, which
// JSON cannot write, and values shown as hex; every other value (decimals
// among them, so no digit is lost) is a JSON string. Reading takes numbers
// and strings alike.
#ifndef Q9_LAYOUT_BASE_JSON_LINES_H_
#define Q9_LAYOUT_BASE_JSON_LINES_H_

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace q9dos {

// `values` pairs a column name with its text; `as_number` says which texts
// go out as numbers.
void WriteJsonLine(std::ostream& out,
                   const std::vector<std::pair<std::string, std::string>>& values,
                   const std::vector<bool>& as_number);

// A value's text as WriteJsonLine writes it, appended to `out`: a number
// (`text` is one IsJsonNumber took) or a string, quoted and escaped. For
// writers that build a line themselves, a value at a time.
void AppendJsonNumber(const char* text, size_t length, std::string* out);
void AppendJsonString(const char* text, size_t length, std::string* out);

// Parses one line into name/text pairs. Returns "" or the problem.
std::string ParseJsonLine(const std::string& line,
                          std::vector<std::pair<std::string, std::string>>* values);

}  // namespace q9dos

#endif  // Q9_LAYOUT_BASE_JSON_LINES_H_
