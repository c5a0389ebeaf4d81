#include "tools/q9dos/column_selection.h"

#include <set>

#include "host/host_errors.h"
#include "layout/base/name_suggestion.h"
#include "layout/base/record_error.h"
#include "layout/codec/column_lookup.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

// The columns below group or dimensioned field `prefix`: named `prefix`
// followed by "." or "[", compared with or else without regard to case.
std::vector<size_t> ColumnsBelow(const RecordLayout& layout, const std::string& prefix) {
  for (bool exact : {true, false}) {
    std::vector<size_t> below;
    for (size_t c = 0; c < layout.Columns().size(); ++c) {
      const std::string& name = layout.Columns()[c].name;
      if (name.size() <= prefix.size() ||
          (name[prefix.size()] != '.' && name[prefix.size()] != '['))
        continue;
      const std::string head = name.substr(0, prefix.size());
      if (exact ? head == prefix : SameNameIgnoringCase(head, prefix)) below.push_back(c);
    }
    if (!below.empty()) return below;
  }
  return {};
}

// Every name a user may give: the columns and the groups and dimensioned
// fields above them.
std::vector<std::string> NamesToSuggest(const RecordLayout& layout) {
  std::set<std::string> seen;
  std::vector<std::string> names;
  for (const Column& column : layout.Columns()) {
    for (size_t end = 0; end < column.name.size(); ++end)
      if ((column.name[end] == '.' || column.name[end] == '[') &&
          seen.insert(column.name.substr(0, end)).second)
        names.push_back(column.name.substr(0, end));
    if (seen.insert(column.name).second) names.push_back(column.name);
  }
  return names;
}

// A name that fits two columns only without regard to case is a mistake in
// the command line, not in the data.
int FindNamedColumn(const RecordLayout& layout, const std::string& name) {
  try {
    return layout.FindColumn(name);
  } catch (const RecordError& error) {
    throw UsageError("--columns: " + std::string(error.what()));
  }
}

}  // namespace

std::vector<size_t> SelectColumns(const RecordLayout& layout,
                                  const std::vector<std::string>& names,
                                  const std::vector<size_t>& all) {
  if (names.empty()) return all;
  if (layout.Columns().empty())
    throw UsageError("--columns needs a --layout with fields");
  std::vector<size_t> selected;
  for (const std::string& name : names) {
    const int column = FindNamedColumn(layout, name);
    if (column >= 0) {
      selected.push_back(static_cast<size_t>(column));
      continue;
    }
    const std::vector<size_t> below = ColumnsBelow(layout, name);
    if (below.empty())
      throw UsageError("--columns: \"" + name + "\" is not a field of the layout" +
                       DidYouMean(name, NamesToSuggest(layout)));
    selected.insert(selected.end(), below.begin(), below.end());
  }
  return selected;
}

}  // namespace q9dos
