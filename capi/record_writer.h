// The writes of the C library into one open file, each under the driver's
// file lock.
//
// Every write takes the driver's lock on the file (OP_LOCK_WAIT), as a
// program of the application does around a change, and waits a bounded
// time for another program that holds it. Under the lock it reads the
// file's size afresh, refuses a file that is no whole number of the
// layout's records (with q9dos import's sentence) and a position past the
// records, makes its reads and its one write, and gives the lock back. The
// driver's own write in a shared mode only nests inside that lock. So
//  - a put of columns reads the record under the lock and changes only the
//    bytes of those columns: what another program changed in the other
//    columns since this one read the record stays;
//  - a put-if compares the record under the lock with the bytes the caller
//    read and writes only when they are the same, so a change computed from
//    what was read loses no other program's change;
//  - an append lands after the last whole record.
// In a mode with the driver's buffer window (exclusive modes, or a shared
// mode with QUICKSCAN) reads come from the window; no other program writes
// beside an exclusive open, and QUICKSCAN in a shared mode gives up seeing
// other programs' changes.
#ifndef Q9_CAPI_RECORD_WRITER_H_
#define Q9_CAPI_RECORD_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "layout/session/driver_session.h"
#include "q9dos/q9dos.h"

namespace q9dos {

// How long a write waits by default for a lock that another program holds.
constexpr int32_t kDefaultLockWaitSeconds = Q9DOS_LOCK_WAIT_SECONDS;

// Bytes of a record: one column's.
struct ByteRange {
  uint32_t offset;
  uint32_t size;
};

// Every write below stores the file's record buffer (the declaration's,
// file.Host().Record()) and throws RecordError when it fails:
//   87  no record starts at the position, or it is beyond the driver's
//       positions or past the last record (a whole put may add the record
//       just past the last one);
//   13  the file is no whole number of records;
//   5   the file is open read-only;
//   32  another program held the lock through the whole wait ("busy");
//   or the driver's error for the operation that failed.
// A failed write leaves the file as it was (the driver writes a record in
// one operation) and the buffer as the caller filled it.
class RecordWriter {
 public:
  // `name` names the file in messages.
  RecordWriter(DosFile& file, std::string name, uint32_t record_size, uint32_t mode);

  // Seconds to wait for another program's lock before a write fails with
  // 32; 0 tries once. Throws RecordError(87) for a negative number.
  void SetLockWait(int32_t seconds);
  int32_t LockWait() const { return lock_wait_; }

  // Writes the buffer over the record at `position`, or adds it as the
  // next record when `position` is just past the last one.
  void Put(uint64_t position);
  // Writes the bytes of `columns` from the buffer into the record at
  // `position`; its other bytes stay as the file holds them. Afterwards the
  // buffer holds the record as written. Without columns nothing is written
  // and the buffer gets the record.
  void PutColumns(uint64_t position, const std::vector<ByteRange>& columns);
  // Writes the buffer over the record at `position` when the record holds
  // `expected` (record-size bytes) and returns true; otherwise writes
  // nothing, puts the record as it is now into the buffer and returns
  // false.
  bool PutIf(uint64_t position, const std::vector<uint8_t>& expected);
  // Appends the buffer after the last record and returns its position.
  uint64_t Append();

 private:
  class FileLock;

  void RequireWritable(const std::string& doing) const;
  // The file's size under the lock; throws RecordError(13) when it is no
  // whole number of records.
  uint64_t WholeSize(const std::string& doing);
  // Reads the record at `position`, which must lie within `size` bytes,
  // into the buffer.
  void ReadRecord(uint64_t position, uint64_t size, const std::string& doing);
  void Write(uint64_t position);

  DosFile& file_;
  std::string name_;
  uint32_t record_size_;
  uint32_t mode_;
  int32_t lock_wait_ = kDefaultLockWaitSeconds;
};

}  // namespace q9dos

#endif  // Q9_CAPI_RECORD_WRITER_H_
