/*
 * Keeps the records written but not yet committed, in order, with latest_ mapping each position to
 * the index of its newest write so reads see pending data. Positions are 1-based byte offsets, and
 * appends take consecutive record slots after the file's end. FollowFileEnd moves those slots when
 * the file grows, and RollbackTo drops writes after a mark and rebuilds the index.
 */
#include "sqlite/pending_writes.h"

namespace q9dos {

uint32_t PendingWrites::Append(const uint8_t* record, uint32_t file_end) {
  // The first append starts one past the given end, so with file_end 200 it lands at 201.
  if (appends_ == 0) next_append_ = uint64_t{file_end} + 1;
  const uint32_t position = static_cast<uint32_t>(next_append_);
  next_append_ += record_length_;
  writes_.push_back({true, position, {record, record + record_length_}, {}});
  ++appends_;
  Index(writes_.size() - 1);
  return position;
}

void PendingWrites::Put(uint32_t position, const uint8_t* record,
                        const uint8_t* original) {
  std::vector<uint8_t> read;
  // A second overwrite of a position keeps the original of the earliest pending write there, not
  // the intermediate record.
  auto earlier = latest_.find(position);
  if (earlier != latest_.end())
    read = writes_[earlier->second].original;
  else
    read.assign(original, original + record_length_);
  writes_.push_back(
      {false, position, {record, record + record_length_}, std::move(read)});
  Index(writes_.size() - 1);
}

const uint8_t* PendingWrites::Find(uint32_t position) const {
  if (latest_.empty()) return nullptr;
  auto found = latest_.find(position);
  return found == latest_.end() ? nullptr : writes_[found->second].record.data();
}

void PendingWrites::FollowFileEnd(uint64_t file_size) {
  if (appends_ == 0) return;
  const uint64_t first = next_append_ - uint64_t{record_length_} * appends_;
  // The first position on a record boundary at or after the file's end.
  const uint64_t records = (file_size + record_length_ - 1) / record_length_;
  const uint64_t follow = records * record_length_ + 1;
  if (follow <= first) return;
  const uint64_t shift = follow - first;
  // Past 4 GiB no position can name them; the commit refuses such appends.
  if (next_append_ - 1 + shift > UINT32_MAX) return;
  latest_.clear();
  for (size_t i = 0; i < writes_.size(); ++i) {
    const uint32_t position = writes_[i].position;
    if (position >= first && position < next_append_)
      writes_[i].position += static_cast<uint32_t>(shift);
    Index(i);
  }
  next_append_ += shift;
}

std::vector<uint32_t> PendingWrites::AppendedPositions() const {
  std::vector<uint32_t> positions;
  for (const Write& write : writes_)
    if (write.append) positions.push_back(write.position);
  return positions;
}

void PendingWrites::RollbackTo(size_t mark) {
  if (mark >= writes_.size()) return;
  writes_.resize(mark);
  latest_.clear();
  appends_ = 0;
  for (size_t i = 0; i < writes_.size(); ++i) {
    if (writes_[i].append) {
      ++appends_;
      // If no append survives, appends_ is 0 and the next Append resets next_append_ from the file
      // end.
      next_append_ = uint64_t{writes_[i].position} + record_length_;
    }
    Index(i);
  }
}

void PendingWrites::Index(size_t at) { latest_[writes_[at].position] = at; }

}  // namespace q9dos
