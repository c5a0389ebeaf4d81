/*
 * Holds one file opened through a driver session, plus a walk state made of walk_ and position_.
 * Positions are 1-based byte offsets: the driver's position plus 1. Next and Previous turn the
 * walk state into a driver read, either from an explicit start or from where the driver already
 * stands. Get, the puts and Append leave the walk standing at the record they touched. Blocks
 * opens a second, read-only handle the first time it is asked for. A batch read that uses that
 * handle reports where it stopped through WalkedTo or WalkedToEnd, and that place decides the next
 * read's start.
 */
#include "capi/file_cursor.h"

#include <cstring>
#include <filesystem>

#include "capi/record_positions.h"
#include "host/file_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/session/record_blocks.h"

namespace q9dos {

FileCursor::FileCursor(const std::string& path, const RecordLayout& layout,
                       const CursorOptions& options)
    : name_(path), record_size_(layout.RecordSize()), mode_(options.mode) {
  // A zero record size is refused before any driver session is opened.
  if (record_size_ == 0)
    throw RecordError(kErrInvalidParameter,
                      path + ": the layout's records have no bytes");
  SessionOptions host;
  host.driver = options.driver;  // empty: the driver beside this library
  host.options = options.declaration;
  host.create_allowed = options.create;
  session_ = std::make_unique<DriverSession>(host);
  file_ = session_->Declare(path, record_size_, layout.Descriptor());
  std::error_code unknown;
  // The error_code form of exists does not throw; when it fails, it returns false, so the file is
  // created.
  if (options.create && !std::filesystem::exists(path, unknown)) file_->Must(OP_CREATE);
  file_->Must(OP_OPEN, {options.mode});
  writer_ = std::make_unique<RecordWriter>(*file_, name_, record_size_, mode_);
}

void FileCursor::Close() {
  // The block handle is closed before the main handle.
  if (blocks_) {
    blocks_->Must(OP_CLOSE);
    blocks_.reset();
  }
  file_->Must(OP_CLOSE);
}

// The check is done only once. When blocks do not pay, because there are at most one record per
// block or ReadsBetterInBlocks says no, this stays null on every later call.
DosFile* FileCursor::Blocks() {
  if (!blocks_checked_) {
    const uint32_t records = BlockRecords(record_size_);
    if (records > 1 && ReadsBetterInBlocks(*file_)) {
      // Declared without fields: the batch decodes them itself, and the
      // driver then clears the record before a read with one fill. It only
      // reads, sharing the file as the walk's handle does.
      auto blocks = session_->Declare(name_, record_size_ * records, {});
      // The caller's access bits are replaced with read access; the other mode bits are kept.
      blocks->Must(OP_OPEN, {(mode_ & ~kAccessMask) | kAccessRead});
      blocks_ = std::move(blocks);
    }
    blocks_checked_ = true;
  }
  return blocks_.get();
}

// Returns 0 when the walk is past the end. Example: standing at the record at 101 with size 50,
// the next start is 151.
uint64_t FileCursor::NextStart() const {
  switch (walk_) {
    case Walk::kFresh:
    case Walk::kBeforeStart:
      return 1;
    case Walk::kForward:
    case Walk::kBackward:
    case Walk::kAt:
    case Walk::kAtEnd:
      return position_ + record_size_;
    case Walk::kGivenBack:
      return position_;
    case Walk::kPastEnd:
      break;
  }
  return 0;
}

void FileCursor::WalkedTo(uint64_t position, const uint8_t* record, bool given_back) {
  // A batch copies its last record into the cursor's record buffer, so the buffer looks as a walk
  // would leave it.
  if (record != nullptr) std::memcpy(Record(), record, record_size_);
  position_ = position;
  walk_ = given_back ? Walk::kGivenBack : Walk::kAt;
}

void FileCursor::WalkedToEnd(uint64_t last, const uint8_t* record) {
  if (record != nullptr) std::memcpy(Record(), record, record_size_);
  position_ = last;
  walk_ = Walk::kAtEnd;
}

uint64_t FileCursor::SizeInBytes() { return file_->Must(OP_BYTES).value; }

uint64_t FileCursor::LastWholeStart() {
  // A partial last record is ignored. Example: 250 bytes with records of 100 hold 2 whole records,
  // and the last starts at 101.
  const uint64_t records = SizeInBytes() / record_size_;
  return records == 0 ? 0 : (records - 1) * record_size_ + 1;
}

bool FileCursor::Read(int32_t opcode, uint64_t from) {
  const bool forward = opcode == OP_NEXT;
  // A start past what the driver can reach ends the walk without calling the driver.
  if (from > kLastDriverPosition) {
    walk_ = forward ? Walk::kPastEnd : Walk::kBeforeStart;
    return false;
  }
  // A from of 0 means the driver goes on from where it already stands.
  if (from != 0) file_->Must(OP_SET_POS, {static_cast<uintptr_t>(from)});
  const CallResult result = file_->Host().Call(opcode);
  // A short read counts as the end, the same as end-of-file.
  if (result.error == kErrEndOfFile ||
      (result.error == 0 && file_->Host().Fcb()->last_bytes < record_size_)) {
    walk_ = forward ? Walk::kPastEnd : Walk::kBeforeStart;
    return false;
  }
  file_->Check(opcode, result);
  // The driver's 0-based position becomes the cursor's 1-based one.
  position_ = uint64_t{file_->Host().Fcb()->position} + 1;
  walk_ = forward ? Walk::kForward : Walk::kBackward;
  return true;
}

bool FileCursor::Next() {
  switch (walk_) {
    case Walk::kForward:
      return Read(OP_NEXT, 0);
    case Walk::kFresh:
    case Walk::kBeforeStart:
      return Read(OP_NEXT, 1);
    case Walk::kBackward:
    case Walk::kAt:
    case Walk::kAtEnd:
      return Read(OP_NEXT, position_ + record_size_);
    case Walk::kGivenBack:
      return Read(OP_NEXT, position_);
    case Walk::kPastEnd:
      break;
  }
  return false;
}

bool FileCursor::Previous() {
  uint64_t from = 0;
  switch (walk_) {
    case Walk::kBackward:
      return Read(OP_PREVIOUS, 0);
    case Walk::kFresh:
    case Walk::kPastEnd:
      from = LastWholeStart();
      break;
    case Walk::kForward:
    case Walk::kAt:
    case Walk::kGivenBack:
      // At the first record, position_ is at most record_size; from becomes 0 and the walk stands
      // before the start.
      from = position_ > record_size_ ? position_ - record_size_ : 0;
      break;
    case Walk::kAtEnd:
      // From kAtEnd, Previous reads the record at position_ itself, which is the last one
      // delivered. This matches reading the last whole record from past the end.
      from = position_;
      break;
    case Walk::kBeforeStart:
      break;
  }
  if (from == 0) {
    walk_ = Walk::kBeforeStart;
    return false;
  }
  return Read(OP_PREVIOUS, from);
}

void FileCursor::Restart() { walk_ = Walk::kFresh; }

void FileCursor::GiveBack() {
  // Only a forward walk can be given back; the next Next then reads position_ again.
  if (walk_ == Walk::kForward) walk_ = Walk::kGivenBack;
}

bool FileCursor::Get(uint64_t position) {
  RequireDriverPosition(name_, AtPosition("get", position), position);
  const CallResult result = file_->Call(OP_GET, {static_cast<uintptr_t>(position)});
  if (result.error == kErrEndOfFile ||
      (result.error == 0 && file_->Host().Fcb()->last_bytes < record_size_))
    return false;
  file_->Check(OP_GET, result);
  StandAt(position);
  return true;
}

void FileCursor::Put(uint64_t position) {
  // The walk is pinned before the write, so if the write throws, the walk is already kAt on the
  // old position_.
  PinWalk();
  writer_->Put(position);
  StandAt(position);
}

void FileCursor::PutColumns(uint64_t position, const std::vector<ByteRange>& columns) {
  PinWalk();
  writer_->PutColumns(position, columns);
  StandAt(position);
}

bool FileCursor::PutIf(uint64_t position, const std::vector<uint8_t>& expected) {
  PinWalk();
  const bool written = writer_->PutIf(position, expected);
  StandAt(position);
  return written;
}

uint64_t FileCursor::Append() {
  PinWalk();
  StandAt(writer_->Append());
  return position_;
}

bool FileCursor::WriteRecords(const RecordBatch& batch, uint64_t* first_appended) {
  const bool written =
      WriteRecordBatch(*file_, record_size_, writer_->LockWait(), batch, first_appended);
  // A batch write resets the walk, so the next Next starts again at the first record.
  Restart();
  return written;
}

void FileCursor::PinWalk() {
  // Both go on from position_ as the driver's own walk would.
  if (walk_ == Walk::kForward || walk_ == Walk::kBackward) walk_ = Walk::kAt;
}

void FileCursor::StandAt(uint64_t position) {
  position_ = position;
  walk_ = Walk::kAt;
}

}  // namespace q9dos
