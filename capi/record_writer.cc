/*
 * Implements RecordWriter. Each write checks the open mode and the position first, then takes a
 * FileLock, reads the file's size under it with OP_BYTES, makes its reads and its single
 * OP_PUT_POS write, and releases the lock in FileLock's destructor on every exit, including a
 * throw. The driver has one record buffer for reads and writes. BufferKeeper therefore saves the
 * caller's bytes before a read under the lock replaces them, and puts them back if the write
 * fails.
 */
#include "capi/record_writer.h"

#include <cstdio>
#include <cstring>

#include "capi/record_positions.h"
#include "host/file_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/base/record_fit.h"

namespace q9dos {

// The driver's lock on the file for one write: taken in the constructor,
// given back in the destructor. Closing the file gives the lock back as
// well, so an unlock that fails leaves nothing held for long.
class RecordWriter::FileLock {
 public:
  // A sharing violation after the wait gets its own "busy" message; any other error goes through
  // Check.
  FileLock(DosFile& file, int32_t seconds, const std::string& doing) : file_(file) {
    const CallResult locked = file.Call(OP_LOCK_WAIT, {static_cast<uintptr_t>(seconds)});
    if (locked.error == kErrSharingViolation)
      throw RecordError(kErrSharingViolation,
                        file.Name() + ": " + doing +
                            ": the file is busy: another program held its lock "
                            "through the " +
                            std::to_string(seconds) + " seconds of waiting");
    file.Check(OP_LOCK_WAIT, locked);
  }
  // Uses Call rather than Must, so the destructor does not throw while another exception unwinds.
  ~FileLock() { file_.Call(OP_UNLOCK); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  DosFile& file_;
};

namespace {

// Puts the caller's record back into the buffer when a write fails.
class BufferKeeper {
 public:
  // Copies the buffer at construction; the copy is what the caller filled in.
  BufferKeeper(uint8_t* record, uint32_t size)
      : record_(record), kept_(record, record + size) {}
  ~BufferKeeper() {
    // Without Done, for example when a read or write threw, the destructor restores the caller's
    // bytes.
    if (!done_) std::memcpy(record_, kept_.data(), kept_.size());
  }
  const std::vector<uint8_t>& Kept() const { return kept_; }
  void Done() { done_ = true; }

 private:
  uint8_t* record_;
  std::vector<uint8_t> kept_;
  bool done_ = false;
};

std::string ModeText(uint32_t mode) {
  char text[16];
  // Sixteen characters hold "0x" and eight hex digits; mode 0x42 becomes "0x42".
  std::snprintf(text, sizeof text, "0x%X", mode);
  return text;
}

}  // namespace

RecordWriter::RecordWriter(DosFile& file, std::string name, uint32_t record_size,
                           uint32_t mode)
    : file_(file), name_(std::move(name)), record_size_(record_size), mode_(mode) {}

void RecordWriter::SetLockWait(int32_t seconds) {
  if (seconds < 0)
    throw RecordError(kErrInvalidParameter,
                      name_ + ": a lock wait of " + std::to_string(seconds) + " seconds");
  lock_wait_ = seconds;
}

void RecordWriter::Put(uint64_t position) {
  const std::string doing = AtPosition("put", position);
  // The mode and position are checked before the lock, so a bad request fails without waiting.
  RequireWritable(doing);
  RequireRecordStart(name_, doing, position, record_size_);
  FileLock lock(file_, lock_wait_, doing);
  const uint64_t size = WholeSize(doing);
  // With 100-byte records and a 300-byte file, position 301 adds a fourth record and 401 is
  // refused.
  if (position > size + 1)
    throw RecordError(kErrInvalidParameter,
                      name_ + ": " + doing + ": it lies beyond the end of the file (" +
                          std::to_string(size) + " bytes; a new record starts at " +
                          std::to_string(size + 1) + ")");
  Write(position);
}

void RecordWriter::PutColumns(uint64_t position, const std::vector<ByteRange>& columns) {
  const std::string doing = AtPosition("put", position);
  RequireWritable(doing);
  RequireRecordStart(name_, doing, position, record_size_);
  uint8_t* record = file_.Host().Record();
  BufferKeeper given(record, record_size_);
  {
    FileLock lock(file_, lock_wait_, doing);
    // The read replaces the buffer with the file's current record; the caller's column bytes are
    // then copied back from the saved copy.
    ReadRecord(position, WholeSize(doing), doing);
    for (const ByteRange& column : columns)
      std::memcpy(record + column.offset, given.Kept().data() + column.offset,
                  column.size);
    // With no columns nothing is written, and the buffer keeps the record just read.
    if (!columns.empty()) Write(position);
  }
  // Done is called only after the lock scope, so a throw from Write leaves the caller's buffer
  // restored.
  given.Done();
}

bool RecordWriter::PutIf(uint64_t position, const std::vector<uint8_t>& expected) {
  const std::string doing = AtPosition("put", position);
  RequireWritable(doing);
  RequireRecordStart(name_, doing, position, record_size_);
  uint8_t* record = file_.Host().Record();
  BufferKeeper wanted(record, record_size_);
  {
    FileLock lock(file_, lock_wait_, doing);
    ReadRecord(position, WholeSize(doing), doing);
    if (std::memcmp(record, expected.data(), record_size_) != 0) {
      wanted.Done();  // the buffer keeps the record as it is now
      return false;
    }
    // The read replaced the caller's bytes, so they are put back before writing.
    std::memcpy(record, wanted.Kept().data(), record_size_);
    Write(position);
  }
  wanted.Done();
  return true;
}

uint64_t RecordWriter::Append() {
  RequireWritable("append");
  FileLock lock(file_, lock_wait_, "append");
  // The size is not used here; the call refuses a file that is not a whole number of records, so
  // the new record lands right after the last whole one.
  WholeSize("append");
  file_.Must(OP_ADD);
  // The driver's position after OP_ADD is taken as a 0-based offset and widened to 64 bits before
  // 1 is added.
  return uint64_t{file_.Host().Fcb()->position} + 1;
}

void RecordWriter::RequireWritable(const std::string& doing) const {
  // Only the access bits of the mode decide whether the file may be written.
  if ((mode_ & kAccessMask) == kAccessRead)
    throw RecordError(kErrAccessDenied, name_ + ": " + doing +
                                            ": the file is open read-only (mode " +
                                            ModeText(mode_) + ")");
}

uint64_t RecordWriter::WholeSize(const std::string& doing) {
  const uint64_t size = file_.Must(OP_BYTES).value;
  // An empty string means the size is a whole number of records.
  const std::string problem = RecordFitProblem(name_ + ": " + doing, size, record_size_);
  if (!problem.empty())
    throw RecordError(kErrInvalidData, problem + "; is the layout the file's own?");
  return size;
}

void RecordWriter::ReadRecord(uint64_t position, uint64_t size,
                              const std::string& doing) {
  // Unlike Put, this refuses the position just past the end: with a 300-byte file of 100-byte
  // records, 301 - 1 + 100 > 300, so PutColumns and PutIf never add a record.
  if (position - 1 + record_size_ > size)
    throw RecordError(kErrInvalidParameter,
                      name_ + ": " + doing +
                          ": no record starts there: the file ends at byte " +
                          std::to_string(size));
  const CallResult read = file_.Call(OP_GET, {static_cast<uintptr_t>(position)});
  file_.Check(OP_GET, read);
  // A read that returns fewer bytes than a record is refused, not compared or merged.
  if (file_.Host().Fcb()->last_bytes < record_size_)
    throw RecordError(
        kErrInvalidData,
        name_ + ": " + doing + ": the record was cut short while it was read");
}

void RecordWriter::Write(uint64_t position) {
  // OP_PUT_POS writes the record buffer at the position; Must throws when the driver fails.
  file_.Must(OP_PUT_POS, {static_cast<uintptr_t>(position)});
}

}  // namespace q9dos
