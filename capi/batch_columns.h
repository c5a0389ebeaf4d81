// The columns of one batch read: each request checked against its column
// once, then every record decoded straight from its bytes into the
// caller's arrays (integers, reals and decimals without text; strings of
// printable ASCII copied as they stand).
#ifndef Q9_CAPI_BATCH_COLUMNS_H_
#define Q9_CAPI_BATCH_COLUMNS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "q9dos/q9dos.h"
#include "layout/record_layout.h"

class BatchColumns {
 public:
  // Throws RecordError(87) for a request its column cannot serve.
  // `file` names the file in messages.
  BatchColumns(const RecordLayout& layout, const std::string& file,
               q9dos_column_batch* columns, size_t count);

  // Decodes `record` as value `index` of every column. False when a TEXT or
  // BYTES buffer lacks room for it: nothing of the record is kept then. A
  // value that does not decode, in a column without valid[], throws
  // RecordError(13) naming the record's `position`.
  bool Decode(const uint8_t* record, size_t index, uint64_t position);
  // Sets bytes_used of the TEXT and BYTES columns.
  void Finish();
  // Throws RecordError(122): the record at `position` has a value that no
  // TEXT or BYTES buffer holds even alone.
  [[noreturn]] void RefuseTooLong(uint64_t position) const;

 private:
  enum class Action {
    kUnsigned, kSigned,   // integers of 1, 2 or 4 bytes
    kUnits,               // decimals (and integers) as a count of units
    kReal4, kReal8,       // reals as doubles
    kDouble,              // integers and decimals as doubles
    kAsciiString,         // a STRING column whose bytes are kept as they are
    kText, kBytes,
  };
  struct Plan {
    Action action;
    const Column* column;
    size_t layout_column;
    q9dos_column_batch* out;
    bool has_bytes;  // TEXT and BYTES: offsets in values, the text in bytes
    uint64_t used = 0;
  };

  static Action ActionFor(const RecordLayout& layout, const Column& column,
                          q9dos_kind kind);
  bool DecodeValues(const uint8_t* record, size_t index, uint64_t position);
  // Drops what the TEXT and BYTES columns took of value `index`.
  void TakeBack(size_t index);
  bool Store(Plan& plan, const uint8_t* bytes, size_t count, size_t index);
  [[noreturn]] void Refuse(const Plan& plan, uint64_t position,
                           const std::string& why) const;

  const RecordLayout& layout_;
  std::string file_;
  std::vector<Plan> plans_;
};

#endif  // Q9_CAPI_BATCH_COLUMNS_H_
