/*
 * Builds the sentence for an undecodable field value from the file, the record position, the
 * column's name and type, and the reason.
 */
#include "layout/codec/bad_value.h"

#include "layout/codec/field_traits.h"

namespace q9dos {

std::string BadValueSentence(const std::string& file, uint64_t position,
                             const Column& column, const std::string& why) {
  return file + ": the record at " + std::to_string(position) + ": field " + column.name +
         " (" + DescribeFieldType(column.field) + "): " + why;
}

}  // namespace q9dos
