// An open file and the walk through its whole records: forward with
// OP_NEXT, backward with OP_PREVIOUS, and reads and writes at positions.
//
// The driver walks on by itself only in the direction it last read; any
// other move (a turn, a walk after a read or write at a position, a batch
// that gives back its last record) first sets the driver's next position
// (OP_SET_POS), from which OP_NEXT and OP_PREVIOUS both read. A short last
// record is no record: a walk ends before it.
//
// Where the file is shared without a buffer window, a batch reads through a
// second handle a block of records at a time (layout/session/record_blocks.h) and
// then leaves the walk where it stopped (WalkedTo).
#ifndef Q9_CAPI_FILE_CURSOR_H_
#define Q9_CAPI_FILE_CURSOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capi/record_batch_write.h"
#include "capi/record_writer.h"
#include "layout/codec/record_layout.h"
#include "layout/session/driver_session.h"

namespace q9dos {

struct CursorOptions {
  uint32_t mode = kModeReadOnlyShared;
  std::string driver;       // empty: the default driver library
  std::string declaration;  // option text, "/FILEBUFFERS=16"
  bool create = false;
};

class FileCursor {
 public:
  // Declares `path` with the layout's descriptor and record size and opens
  // it; throws RecordError.
  FileCursor(const std::string& path, const RecordLayout& layout,
             const CursorOptions& options);

  // Closes the file; throws RecordError when the driver reports an error.
  void Close();

  uint8_t* Record() { return file_->Host().Record(); }
  uint32_t RecordSize() const { return record_size_; }
  const std::string& Name() const { return name_; }
  // The 1-based position of the record in the buffer, 0 before any.
  uint64_t Position() const { return position_; }
  uint64_t SizeInBytes();

  // Each reads a record into the buffer; false past the last (first) one.
  // Get throws RecordError(87) for position 0 and for positions beyond the
  // driver's.
  bool Next();
  bool Previous();
  bool Get(uint64_t position);
  // The next walk in either direction starts at the first (last) record.
  void Restart();
  // The next Next reads the record just read again.
  void GiveBack();

  // The handle that reads this file a block of whole records at a time,
  // opened at the first call; null where records are read one at a time
  // (a buffer window, exclusive modes, text conversion, long records).
  DosFile* Blocks();
  // The 1-based position the next Next reads; 0 when the walk is past the end.
  uint64_t NextStart() const;
  // Leaves the walk at `record`, read elsewhere at `position`: the buffer
  // holds it (stays as it is for null), and Next goes on after it or,
  // `given_back`, reads it again.
  void WalkedTo(uint64_t position, const uint8_t* record, bool given_back);
  // Leaves the walk at the end, after the record at `last` (its bytes
  // `record`, or null to leave the buffer as it is): Previous reads that
  // record, and Next looks after it again, for records appended meanwhile.
  void WalkedToEnd(uint64_t last, const uint8_t* record);

  // The writes of RecordWriter (its contracts); after each the walk goes
  // on from the record written (or, after a PutIf that did not write, read).
  void Put(uint64_t position);
  void PutColumns(uint64_t position, const std::vector<ByteRange>& columns);
  bool PutIf(uint64_t position, const std::vector<uint8_t>& expected);
  // Returns the position of the appended record.
  uint64_t Append();
  void SetLockWait(int32_t seconds) { writer_->SetLockWait(seconds); }
  // Writes many records all or nothing (record_batch_write.h); the next
  // walk starts again at the first (last) record.
  bool WriteRecords(const RecordBatch& batch, uint64_t* first_appended);

 private:
  enum class Walk {
    kFresh,
    kForward,
    kBackward,
    kAt,
    kGivenBack,
    kPastEnd,
    kBeforeStart,
    kAtEnd
  };

  // The start of the last whole record, 0 when there is none.
  uint64_t LastWholeStart();
  // Reads with `opcode` after setting the next position to `from` (0: the
  // driver goes on from where it is); false at the end.
  bool Read(int32_t opcode, uint64_t from);
  // The walk stands at the record at `position`, just read or written.
  void StandAt(uint64_t position);
  // A write moves the driver's own position, also when it fails: a walk
  // that goes on from that position goes on from position_ instead.
  void PinWalk();

  std::string name_;
  uint32_t record_size_;
  std::unique_ptr<DriverSession> session_;
  std::unique_ptr<DosFile> file_;
  uint32_t mode_;
  std::unique_ptr<RecordWriter> writer_;
  std::unique_ptr<DosFile> blocks_;
  bool blocks_checked_ = false;
  Walk walk_ = Walk::kFresh;
  uint64_t position_ = 0;
};

}  // namespace q9dos

#endif  // Q9_CAPI_FILE_CURSOR_H_
