#include "sqlite/column_names.h"

#include "layout/column_lookup.h"

std::vector<std::string> SqlColumnNames(const std::vector<std::string>& columns) {
  return SqlColumnNamesOf(columns);
}
