#include "sqlite/column_names.h"

#include <cctype>
#include <set>

namespace {

std::string Upper(const std::string& text) {
  std::string upper;
  for (char c : text) upper += static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string SafeName(const std::string& column) {
  std::string name;
  for (char c : column) {
    if (c == ']') continue;
    name += isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
  }
  if (name.empty() || isdigit(static_cast<unsigned char>(name[0])))
    name = "_" + name;
  const std::string upper = Upper(name);
  if (upper == "ROWID" || upper == "OID" || upper == "_ROWID_") name += "_";
  return name;
}

}  // namespace

std::vector<std::string> SqlColumnNames(const std::vector<std::string>& columns) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& column : columns) {
    const std::string base = SafeName(column);
    std::string name = base;
    for (int n = 2; !taken.insert(Upper(name)).second; ++n)
      name = base + "_" + std::to_string(n);
    names.push_back(name);
  }
  return names;
}
