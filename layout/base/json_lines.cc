#include "layout/base/json_lines.h"

#include <nlohmann/json.hpp>

namespace q9dos {

void WriteJsonLine(std::ostream& out,
                   const std::vector<std::pair<std::string, std::string>>& values,
                   const std::vector<bool>& as_number) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (size_t i = 0; i < values.size(); ++i) {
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

std::string ParseJsonLine(const std::string& line,
                          std::vector<std::pair<std::string, std::string>>* values) {
  nlohmann::ordered_json object =
      nlohmann::ordered_json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (object.is_discarded()) return "not valid JSON";
  if (!object.is_object()) return "not a JSON object";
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
