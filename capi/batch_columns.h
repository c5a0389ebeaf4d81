// The columns of one batch read: each request checked against its column
// once, then every record decoded straight from its bytes into the
// caller's arrays (integers, reals and decimals without text; strings of
// printable ASCII copied as they stand). A run of records that lie side by
// side is decoded column by column, so that each column's loop is tight.
#ifndef Q9_CAPI_BATCH_COLUMNS_H_
#define Q9_CAPI_BATCH_COLUMNS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/base/record_error.h"
#include "layout/codec/record_layout.h"
#include "q9dos/q9dos.h"

namespace q9dos {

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
  // Decodes the `run` records of `record_size` bytes each that start at
  // `records` (the first at `position`) as values `index` onward. Returns
  // how many it stored: fewer than `run` when a TEXT or BYTES buffer lacks
  // room for the next record's value, or when one of the next record's
  // values does not decode in a column without valid[] (then `refusal`
  // gets the RecordError(13) to throw). Nothing of that record is kept.
  size_t DecodeRun(const uint8_t* records, uint32_t record_size, size_t run, size_t index,
                   uint64_t position, std::optional<RecordError>& refusal);
  // Sets bytes_used of the TEXT and BYTES columns.
  void Finish();
  // Throws RecordError(122): the record at `position` has a value that no
  // TEXT or BYTES buffer holds even alone.
  [[noreturn]] void RefuseTooLong(uint64_t position) const;

 private:
  enum class Action {
    kUnsigned,
    kSigned,  // integers of 1, 2 or 4 bytes
    kUnits,   // decimals (and integers) as a count of units
    kReal4,
    kReal8,        // reals as doubles
    kDouble,       // integers and decimals as doubles
    kAsciiString,  // a STRING column whose bytes are kept as they are
    kText,
    kBytes,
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
  // Decodes one column of a run, as DecodeRun does: returns how many
  // values it stored, fewer than `run` as DecodeRun says.
  size_t DecodeColumn(Plan& plan, const uint8_t* records, uint32_t record_size,
                      size_t run, size_t index, uint64_t position,
                      std::optional<RecordError>& refusal);
  // Drops what the TEXT and BYTES columns took from value `index` on.
  void TakeBack(size_t index);
  bool Store(Plan& plan, const uint8_t* bytes, size_t count, size_t index);
  RecordError Refusal(const Plan& plan, uint64_t position, const std::string& why) const;

  const RecordLayout& layout_;
  std::string file_;
  std::vector<Plan> plans_;
};

}  // namespace q9dos

#endif  // Q9_CAPI_BATCH_COLUMNS_H_
