#include "capi/file_cursor.h"

#include <cstring>
#include <filesystem>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/session/record_blocks.h"

namespace q9dos {

namespace {

constexpr uint64_t kLastDriverPosition = UINT32_MAX;

}  // namespace

FileCursor::FileCursor(const std::string& path, const RecordLayout& layout,
                       const CursorOptions& options)
    : name_(path), record_size_(layout.RecordSize()), mode_(options.mode) {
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
  if (options.create && !std::filesystem::exists(path, unknown)) file_->Must(OP_CREATE);
  file_->Must(OP_OPEN, {options.mode});
}

void FileCursor::Close() {
  if (blocks_) {
    blocks_->Must(OP_CLOSE);
    blocks_.reset();
  }
  file_->Must(OP_CLOSE);
}

DosFile* FileCursor::Blocks() {
  if (!blocks_checked_) {
    const uint32_t records = BlockRecords(record_size_);
    if (records > 1 && ReadsBetterInBlocks(*file_)) {
      // Declared without fields: the batch decodes them itself, and the
      // driver then clears the record before a read with one fill. It only
      // reads, sharing the file as the walk's handle does.
      auto blocks = session_->Declare(name_, record_size_ * records, {});
      blocks->Must(OP_OPEN, {(mode_ & ~kAccessMask) | kAccessRead});
      blocks_ = std::move(blocks);
    }
    blocks_checked_ = true;
  }
  return blocks_.get();
}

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
  const uint64_t records = SizeInBytes() / record_size_;
  return records == 0 ? 0 : (records - 1) * record_size_ + 1;
}

bool FileCursor::Read(int32_t opcode, uint64_t from) {
  const bool forward = opcode == OP_NEXT;
  if (from > kLastDriverPosition) {
    walk_ = forward ? Walk::kPastEnd : Walk::kBeforeStart;
    return false;
  }
  if (from != 0) file_->Must(OP_SET_POS, {static_cast<uintptr_t>(from)});
  const CallResult result = file_->Host().Call(opcode);
  if (result.error == kErrEndOfFile ||
      (result.error == 0 && file_->Host().Fcb()->last_bytes < record_size_)) {
    walk_ = forward ? Walk::kPastEnd : Walk::kBeforeStart;
    return false;
  }
  file_->Check(opcode, result);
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
      from = position_ > record_size_ ? position_ - record_size_ : 0;
      break;
    case Walk::kAtEnd:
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
  if (walk_ == Walk::kForward) walk_ = Walk::kGivenBack;
}

bool FileCursor::Get(uint64_t position) {
  if (position == 0) RefusePosition(position, "positions start at 1");
  if (position > kLastDriverPosition) return false;
  const CallResult result = file_->Call(OP_GET, {static_cast<uintptr_t>(position)});
  if (result.error == kErrEndOfFile ||
      (result.error == 0 && file_->Host().Fcb()->last_bytes < record_size_))
    return false;
  file_->Check(OP_GET, result);
  position_ = position;
  walk_ = Walk::kAt;
  return true;
}

void FileCursor::Put(uint64_t position) {
  if (position == 0) RefusePosition(position, "positions start at 1");
  const uint64_t size = SizeInBytes();
  if (position > size + 1)
    RefusePosition(position, "it lies beyond the end of the file (" +
                                 std::to_string(size) + " bytes)");
  if (position + record_size_ - 1 > kLastDriverPosition)
    RefusePosition(position, "the driver reaches no byte beyond 4 GiB");
  file_->Must(OP_PUT_POS, {static_cast<uintptr_t>(position)});
  position_ = position;
  walk_ = Walk::kAt;
}

uint64_t FileCursor::Append() {
  const uint64_t size = SizeInBytes();
  if (size % record_size_ != 0)
    throw RecordError(kErrInvalidData,
                      name_ + ": append: the file's " + std::to_string(size) +
                          " bytes end in a short record (not a whole number of " +
                          std::to_string(record_size_) +
                          "-byte records), so an appended record would not line up");
  file_->Must(OP_ADD);
  position_ = uint64_t{file_->Host().Fcb()->position} + 1;
  walk_ = Walk::kAt;
  return position_;
}

void FileCursor::RefusePosition(uint64_t position, const std::string& why) const {
  throw RecordError(kErrInvalidParameter,
                    name_ + ": position " + std::to_string(position) + ": " + why);
}

}  // namespace q9dos
