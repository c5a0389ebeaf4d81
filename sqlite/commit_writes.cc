#include "sqlite/commit_writes.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "host/opcodes.h"

namespace q9dos {

namespace {

// Gathers neighbouring records in the handle's record buffer and writes
// each run with one call.
class RunWriter {
 public:
  RunWriter(DosFile* file, uint32_t record_length)
      : file_(file),
        length_(record_length),
        capacity_(file->Host().RecordLen() / record_length),
        buffer_(file->Host().Record()) {}

  void Add(uint32_t position, const uint8_t* record) {
    if (count_ == capacity_ ||
        (count_ > 0 && position != uint64_t{start_} + count_ * length_))
      Flush();
    if (count_ == 0) start_ = position;
    memcpy(buffer_ + uint64_t{count_} * length_, record, length_);
    ++count_;
  }

  void Flush() {
    if (count_ == 0) return;
    file_->Must(OP_PUT_POS_LEN, {start_, uintptr_t{count_} * length_});
    count_ = 0;
  }

 private:
  DosFile* file_;
  uint32_t length_;
  uint32_t capacity_;  // records in one write
  uint8_t* buffer_;
  uint32_t start_ = 0;
  uint32_t count_ = 0;
};

}  // namespace

void WritePendingWrites(const PendingWrites& pending, DosFile* file,
                        uint32_t record_length) {
  std::set<uint32_t> rewritten;  // records of the file
  std::vector<uint32_t> appended;
  for (const PendingWrites::Write& write : pending.Writes()) {
    if (write.append)
      appended.push_back(write.position);
    else if (!write.original.empty())  // a rewrite of an append has none
      rewritten.insert(write.position);
  }
  RunWriter runs(file, record_length);
  for (uint32_t position : rewritten) runs.Add(position, pending.Find(position));
  runs.Flush();

  const size_t capacity = file->Host().RecordLen() / record_length;
  uint8_t* buffer = file->Host().Record();
  for (size_t first = 0; first < appended.size(); first += capacity) {
    const size_t count = std::min(capacity, appended.size() - first);
    // Find gives an append's last bytes: those of a later rewrite of it.
    for (size_t i = 0; i < count; ++i)
      memcpy(buffer + i * record_length, pending.Find(appended[first + i]),
             record_length);
    file->Must(OP_ADD_LEN, {count * record_length});
  }
  file->Must(OP_FLUSH);
}

}  // namespace q9dos
