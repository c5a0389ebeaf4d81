// Reads the records of an open file in sequence through the driver:
// forward with OP_NEXT from a position (OP_SET_POS) or the start (OP_SET),
// backward with OP_PREVIOUS from a position or from the last record (a
// short last record included), so that the records read backward are
// those read forward, in reverse.
#ifndef Q9_LAYOUT_SESSION_RECORD_READER_H_
#define Q9_LAYOUT_SESSION_RECORD_READER_H_

#include <cstdint>

#include "layout/session/driver_session.h"

namespace q9dos {

class RecordReader {
 public:
  // `from` is a 1-based position, 0 for the start (or the end, backward).
  RecordReader(DosFile* file, uint32_t from, bool backward);

  // Reads the next record into the file's record buffer; false at the end
  // of the file (or before its start). Any other error throws RecordError, and
  // so does a read that does not move on, rather than loop forever.
  bool Next();
  // The 1-based position of the record just read. Taken from the control
  // block: asking the driver (OP_POINTER) would become the last operation
  // and keep OP_PREVIOUS from stepping back.
  uint32_t Position() const;
  // The bytes the last read delivered (fewer than the record length for a
  // short last record).
  uint32_t BytesRead() const;

 private:
  uint32_t LastRecordStart();

  DosFile* file_;
  bool backward_;
  bool started_ = false;
  uint32_t last_position_ = 0;
};

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_RECORD_READER_H_
