/*
 * Sizes block handles and reads records out of one. The constructor fixes the end from the file's
 * size cut to whole records. Record serves a position from the block in hand and calls Load only
 * when the position falls outside it. Load clears first_ and loaded_ before it reads, so a read
 * that meets the end of the file leaves no block behind.
 */
#include "layout/session/record_blocks.h"

#include <algorithm>

#include "host/host_errors.h"
#include "host/opcodes.h"

namespace q9dos {

uint32_t BlockRecords(uint32_t record_length) {
  // Length 100 gives 655 records; a length above kLargestBlock gives 0, raised to 1.
  return std::max<uint32_t>(1, kLargestBlock / record_length);
}

bool ReadsBetterInBlocks(DosFile& file) {
  const Drv_FCB* fcb = file.Host().Fcb();
  return (fcb->io_flags & kIoShared) != 0 && (fcb->io_flags & kIoQuickScan) == 0 &&
         (fcb->attrs & kAttrOem) == 0;
}

RecordBlocks::RecordBlocks(DosFile* file, uint32_t record_length)
    : file_(file), length_(record_length), block_bytes_(file->Host().RecordLen()) {
  // Size 1050 with records of 100 gives an end of 1000.
  end_ = file->Must(OP_BYTES).value / length_ * length_;
}

// With an end of 1000 and records of 100, the last record starts at 901.
uint64_t RecordBlocks::LastPosition() const { return end_ == 0 ? 0 : end_ - length_ + 1; }

const uint8_t* RecordBlocks::Record(uint64_t position, bool backward) {
  if (position == 0 || position - 1 + length_ > end_) return nullptr;
  if (first_ == 0 || position < first_ || position - first_ >= loaded_)
    Load(position, backward);
  // Checked again after loading: the block may have come back shorter than this record when the
  // file was cut meanwhile.
  if (first_ == 0 || position < first_ || position - first_ + length_ > loaded_)
    return nullptr;
  return file_->Host().Record() + (position - first_);
}

uint64_t RecordBlocks::RecordsFrom(uint64_t position) const {
  return (loaded_ - (position - first_)) / length_;
}

void RecordBlocks::Load(uint64_t position, bool backward) {
  uint64_t start = position;
  const uint64_t reach = block_bytes_ - length_;  // a whole number of records
  // With 1000-byte blocks and records of 100, reach is 900: position 1901 starts the block at
  // 1001, which ends with the record at 1901.
  if (backward) start = position > reach ? position - reach : 1;
  const uint64_t want = std::min<uint64_t>(block_bytes_, end_ - (start - 1));
  first_ = 0;
  loaded_ = 0;
  const CallResult result = file_->Call(
      OP_GET_LEN, {static_cast<uintptr_t>(start), static_cast<uintptr_t>(want)});
  if (result.error == kErrEndOfFile) return;  // cut below the end meanwhile
  file_->Check(OP_GET_LEN, result);
  first_ = start;
  // The bytes the read delivered, cut down to whole records.
  loaded_ = file_->Host().Fcb()->last_bytes / length_ * length_;
}

}  // namespace q9dos
