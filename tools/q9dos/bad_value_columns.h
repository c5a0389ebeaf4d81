// The decimal columns among those a command writes, checked record by
// record for bytes that hold no value (a digit nibble above 9, a sign
// nibble 0..9): what every surface treats by one rule (bad_value.h).
#ifndef Q9_TOOLS_Q9DOS_BAD_VALUE_COLUMNS_H_
#define Q9_TOOLS_Q9DOS_BAD_VALUE_COLUMNS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "layout/codec/record_layout.h"

namespace q9dos {

// What a command does with such a value: fails naming it (the default),
// writes it empty and counts it, or writes its bytes as "hex:...".
enum class BadValues { kError, kNull, kHex };

// "error", "null", "hex"; throws UsageError for anything else.
BadValues ParseBadValues(const std::string& text, const std::string& command);

class BadValueColumns {
 public:
  // `columns` are the indexes into layout.Columns() that are written.
  BadValueColumns(const RecordLayout& layout, const std::vector<size_t>& columns);

  // Whether any written decimal of `record` holds no value; `bad` then has
  // a flag per written column.
  bool Find(const uint8_t* record, std::vector<bool>* bad) const;

 private:
  struct Checked {
    size_t written;  // index into the written columns
    const Column* column;
  };
  std::vector<Checked> checked_;
  size_t written_ = 0;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_BAD_VALUE_COLUMNS_H_
