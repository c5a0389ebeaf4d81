/*
 * Passes column names straight to the record library's SQL naming.
 */
#include "sqlite/column_names.h"

#include "layout/codec/column_lookup.h"

namespace q9dos {

std::vector<std::string> SqlColumnNames(const std::vector<std::string>& columns) {
  return SqlColumnNamesOf(columns);
}

}  // namespace q9dos
