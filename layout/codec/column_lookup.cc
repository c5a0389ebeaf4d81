/*
 * SqlColumnNamesOf produces the sql_names that LookUpColumn expects alongside the columns, index
 * for index; both compare names through the same upper-casing.
 */
#include "layout/codec/column_lookup.h"

#include <cctype>
#include <set>

#include "host/host_errors.h"
#include "layout/base/record_error.h"

namespace q9dos {

namespace {

std::string Upper(const std::string& text) {
  std::string upper;
  for (char c : text) upper += static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string SqlSafe(const std::string& column) {
  std::string name;
  for (char c : column) {
    // Dropping ']' rather than replacing it makes "LINES[2].QTY" come out as "LINES_2_QTY" instead
    // of "LINES_2__QTY".
    if (c == ']') continue;
    name += isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
  }
  // An empty name, such as one made only of ']', becomes "_".
  if (name.empty() || isdigit(static_cast<unsigned char>(name[0]))) name = "_" + name;
  const std::string upper = Upper(name);
  if (upper == "ROWID" || upper == "OID" || upper == "_ROWID_") name += "_";
  return name;
}

}  // namespace

std::vector<std::string> SqlColumnNamesOf(const std::vector<std::string>& columns) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& column : columns) {
    const std::string base = SqlSafe(column);
    std::string name = base;
    // Names are reserved upper-cased, so "A.B" followed by "a_b" yields "A_B" and "a_b_2"; a
    // suffixed candidate that is itself taken moves on to the next number.
    for (int n = 2; !taken.insert(Upper(name)).second; ++n)
      name = base + "_" + std::to_string(n);
    names.push_back(name);
  }
  return names;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && Upper(a) == Upper(b);
}

int LookUpColumn(const std::vector<Column>& columns,
                 const std::vector<std::string>& sql_names, const std::string& name) {
  // An exact match wins even when the case-blind step would find two columns.
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == name) return static_cast<int>(i);
  for (size_t i = 0; i < sql_names.size(); ++i)
    if (sql_names[i] == name) return static_cast<int>(i);
  std::vector<size_t> fits;
  for (size_t i = 0; i < columns.size(); ++i)
    if (SameNameIgnoringCase(columns[i].name, name) ||
        (i < sql_names.size() && SameNameIgnoringCase(sql_names[i], name)))
      fits.push_back(i);
  // The message names only the first two fitting columns, in column order.
  if (fits.size() > 1)
    throw RecordError(kErrInvalidParameter,
                      "column \"" + name + "\" fits both " + columns[fits[0]].name +
                          " and " + columns[fits[1]].name + "; give one of them exactly");
  return fits.empty() ? -1 : static_cast<int>(fits[0]);
}

}  // namespace q9dos
