/*
 * Applies comparisons on digits columns inside the scan. TakeDigitsConstraints, in xBestIndex,
 * claims them and writes each as "index:op;" in the plan text. DigitsConditions, in xFilter,
 * parses that text back and pairs each entry with its value from the tail of argv.
 * MeetsDigitsConditions decodes a record's field and tests it with CompareDecimalTexts. The plan
 * text and the argv order must stay in step across the three.
 */
#include "sqlite/digits_filter.h"

#include <cstdlib>
#include <cstring>

#include "layout/codec/field_codec.h"
#include "sqlite/decimal_text_order.h"

namespace q9dos {

namespace {

bool IsComparison(unsigned char op) {
  return op == SQLITE_INDEX_CONSTRAINT_EQ || op == SQLITE_INDEX_CONSTRAINT_NE ||
         op == SQLITE_INDEX_CONSTRAINT_LT || op == SQLITE_INDEX_CONSTRAINT_LE ||
         op == SQLITE_INDEX_CONSTRAINT_GT || op == SQLITE_INDEX_CONSTRAINT_GE;
}

bool Holds(unsigned char op, int order) {
  switch (op) {
    case SQLITE_INDEX_CONSTRAINT_EQ:
      return order == 0;
    case SQLITE_INDEX_CONSTRAINT_NE:
      return order != 0;
    case SQLITE_INDEX_CONSTRAINT_LT:
      return order < 0;
    case SQLITE_INDEX_CONSTRAINT_LE:
      return order <= 0;
    case SQLITE_INDEX_CONSTRAINT_GT:
      return order > 0;
    default:
      // The default stands for GE, the one comparison that IsComparison allows and the cases above
      // do not name.
      return order >= 0;
  }
}

}  // namespace

std::string TakeDigitsConstraints(const DosTable& table, sqlite3_index_info* info,
                                  int* next_argument) {
  if (table.table_function || table.digit_columns.empty()) return "";
  // Digits columns follow the layout's columns in the declared schema, so their SQLite column
  // numbers run from first up to, but not including, last.
  const int first = static_cast<int>(table.column_names.size());
  const int last = first + static_cast<int>(table.digit_columns.size());
  std::string plan;
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (!c.usable || c.iColumn < first || c.iColumn >= last || !IsComparison(c.op))
      continue;
    const char* collation = sqlite3_vtab_collation(info, i);
    // A term with an explicit collation other than BINARY is left for SQLite to check.
    if (collation != nullptr && sqlite3_stricmp(collation, "BINARY") != 0) continue;
    info->aConstraintUsage[i].argvIndex = (*next_argument)++;
    info->aConstraintUsage[i].omit = 1;
    // Entry k names a digits column by its index in digit_columns, not by its SQLite column
    // number.
    plan += std::to_string(c.iColumn - first) + ":" + std::to_string(c.op) + ";";
  }
  return plan;
}

bool DigitsConditions(const char* plan_text, int argc, sqlite3_value** argv,
                      const DosTable& table, std::vector<DigitsCondition>* conditions) {
  conditions->clear();
  if (plan_text == nullptr || *plan_text == '\0') return true;
  for (const char* at = plan_text; *at != '\0';) {
    char* end = nullptr;
    DigitsCondition condition;
    condition.column = table.digit_columns[std::strtoul(at, &end, 10)];
    condition.op = static_cast<unsigned char>(std::strtoul(end + 1, &end, 10));
    at = end + 1;
    conditions->push_back(condition);
  }
  // The claimed terms took the last argv indexes, in plan order, so their values are the final
  // conditions->size() arguments.
  const int first = argc - static_cast<int>(conditions->size());
  for (size_t k = 0; k < conditions->size(); ++k) {
    sqlite3_value* value = argv[first + static_cast<int>(k)];
    // A comparison with NULL is never true, so one NULL value leaves the scan with no rows.
    if (sqlite3_value_type(value) == SQLITE_NULL) return false;
    const unsigned char* text = sqlite3_value_text(value);
    (*conditions)[k].value.assign(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_value_bytes(value)));
  }
  return true;
}

bool MeetsDigitsConditions(const std::vector<DigitsCondition>& conditions,
                           const RecordLayout& layout, const uint8_t* record) {
  for (const DigitsCondition& condition : conditions) {
    const Column& c = layout.Columns()[condition.column];
    const std::string digits = DecodeElement(c.field, record + c.offset);
    if (!Holds(condition.op, CompareDecimalTexts(digits, condition.value))) return false;
  }
  return true;
}

}  // namespace q9dos
