/*
 * Writes and reads JSON lines through nlohmann's ordered_json, so keys keep the order they were
 * given in. WriteJsonLine builds a whole object per line, while AppendJsonNumber and
 * AppendJsonString produce the same text a value at a time for writers that assemble a line
 * themselves.
 */
#include "layout/base/json_lines.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

#include "layout/base/number_parse.h"

namespace q9dos {

void WriteJsonLine(std::ostream& out,
                   const std::vector<std::pair<std::string, std::string>>& values,
                   const std::vector<bool>& as_number) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (size_t i = 0; i < values.size(); ++i) {
    // A marked text is reparsed so the library writes the number in its own form; a marked text
    // that is no JSON number makes parse throw.
    const std::string& text = values[i].second;
    if (as_number[i] && text == "-0")  // JSON's integer -0 would read back as 0
      object[values[i].first] = -0.0;
    else if (as_number[i])
      object[values[i].first] = nlohmann::ordered_json::parse(text);
    else
      object[values[i].first] = text;
  }
  out << object.dump() << '\n';
}

void AppendJsonNumber(const char* text, size_t length, std::string* out) {
  // An integer goes out as it is read, unless it is -0, which WriteJsonLine
  // writes as a real; anything else is read as a double and written as the
  // library writes one.
  const bool minus = length > 0 && text[0] == '-';
  // At most 18 digits always fit a 64-bit integer, so such an integer is copied unchanged; "-0"
  // takes the real path and comes out as the real WriteJsonLine writes, and longer integers are
  // read as doubles.
  bool integer = length > size_t{minus} && length - minus <= 18 &&
                 !(minus && length == 2 && text[1] == '0');
  for (size_t i = minus; integer && i < length; ++i)
    integer = text[i] >= '0' && text[i] <= '9';
  if (integer) {
    out->append(text, length);
    return;
  }
  double value = 0;
  if (!ParseDoubleText(text, text + length, &value) || !std::isfinite(value)) {
    // Text that does not read as a finite double goes to the library's own parser and is written
    // as the library dumps it.
    out->append(nlohmann::ordered_json::parse(std::string(text, length)).dump());
    return;
  }
  char number[64];
  out->append(number, nlohmann::detail::to_chars(number, number + sizeof number, value));
}

void AppendJsonString(const char* text, size_t length, std::string* out) {
  size_t plain = 0;
  size_t escapes = 0;
  for (; plain < length; ++plain) {
    const unsigned char c = static_cast<unsigned char>(text[plain]);
    // Stops at the first byte outside printable ASCII, counting quotes and backslashes on the way,
    // so the common case is copied with no escaping at all.
    if (c < 0x20 || c >= 0x7F) break;
    escapes += c == '"' || c == '\\';
  }
  if (plain < length) {  // control characters and UTF-8: the library's escapes
    out->append(nlohmann::ordered_json(std::string(text, length)).dump());
    return;
  }
  out->push_back('"');
  if (escapes == 0) {
    out->append(text, length);
  } else {
    for (size_t i = 0; i < length; ++i) {
      if (text[i] == '"' || text[i] == '\\') out->push_back('\\');
      out->push_back(text[i]);
    }
  }
  out->push_back('"');
}

std::string ParseJsonLine(const std::string& line,
                          std::vector<std::pair<std::string, std::string>>* values) {
  nlohmann::ordered_json object =
      nlohmann::ordered_json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (object.is_discarded()) return "not valid JSON";
  if (!object.is_object()) return "not a JSON object";
  // Numbers come back as the library dumps them, so 1.50 becomes "1.5"; on a value that is neither
  // kind, the pairs already added for earlier keys stay in values.
  for (auto& item : object.items()) {
    const auto& value = item.value();
    if (value.is_string())
      values->emplace_back(item.key(), value.get<std::string>());
    else if (value.is_number())
      values->emplace_back(item.key(), value.dump());
    else
      return "\"" + item.key() + "\" is neither a number nor a string";
  }
  return "";
}

}  // namespace q9dos
