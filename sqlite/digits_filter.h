// WHERE terms on a long decimal's digits column (BIG_DIGITS > '...',
// sql_values.h), which a scan applies itself so that they compare the
// decimals by value, exactly (decimal_text_order.h): SQLite would compare
// the texts character by character, and it ignores a collation declared
// for a virtual table's column.
#ifndef Q9_SQLITE_DIGITS_FILTER_H_
#define Q9_SQLITE_DIGITS_FILTER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sqlite/dos_table.h"
#include "sqlite/sqlite_api.h"

namespace q9dos {

struct DigitsCondition {
  size_t column = 0;  // in the layout's columns
  unsigned char op = 0;
  std::string value;
};

// In xBestIndex: takes each usable comparison (=, <>, <, <=, >, >=) of a
// digits column of `table` that uses the default collation, gives it the
// next argv index from `*next_argument` on, and says SQLite need not check
// it. Returns the list for xFilter's plan text; empty for none.
std::string TakeDigitsConstraints(const DosTable& table, sqlite3_index_info* info,
                                  int* next_argument);

// In xFilter: the conditions that `plan_text` lists, with their values,
// the last of `argv`. False when one compares with NULL, which no row meets.
bool DigitsConditions(const char* plan_text, int argc, sqlite3_value** argv,
                      const DosTable& table, std::vector<DigitsCondition>* conditions);

// Whether `record` meets every condition.
bool MeetsDigitsConditions(const std::vector<DigitsCondition>& conditions,
                           const RecordLayout& layout, const uint8_t* record);

}  // namespace q9dos

#endif  // Q9_SQLITE_DIGITS_FILTER_H_
