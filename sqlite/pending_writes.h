// The writes of an SQL transaction on one DOS file, held in memory until
// the transaction commits: appended records and records rewritten at their
// positions, in the order the statements made them.
//
// An appended record is given the position it will have if no other
// process appends before the commit: the end of the file when the first
// append was made, plus one record length for each append before it.
// When other programs append meanwhile, FollowFileEnd moves them past the
// file's new end; the commit writes them where they really land.
// Savepoints are marks in the list; rolling back to one drops what came
// after it.
#ifndef Q9_SQLITE_PENDING_WRITES_H_
#define Q9_SQLITE_PENDING_WRITES_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace q9dos {

class PendingWrites {
 public:
  struct Write {
    bool append;
    uint32_t position;  // 1-based; for an append the predicted one
    std::vector<uint8_t> record;
    // A rewrite of a record of the file: its bytes as the transaction
    // first read them, which the commit expects to find still there.
    // Empty for an append and a rewrite of one.
    std::vector<uint8_t> original;
  };

  explicit PendingWrites(uint32_t record_length) : record_length_(record_length) {}

  bool Empty() const { return writes_.empty(); }
  bool HasAppends() const { return appends_ > 0; }
  size_t AppendCount() const { return appends_; }
  // The file's size in bytes once the appends so far are written, as the
  // first append predicted it; 0 without appends.
  uint64_t AppendedEnd() const { return appends_ == 0 ? 0 : next_append_ - 1; }
  // Queues an append. `file_end` is the file's size in bytes, used when
  // this is the transaction's first append. Returns the record's position.
  uint32_t Append(const uint8_t* record, uint32_t file_end);
  // Queues a rewrite. `original` is the record's bytes in the file, used
  // when this is the transaction's first write at `position`.
  void Put(uint32_t position, const uint8_t* record, const uint8_t* original);
  // The latest bytes written at `position` in this transaction, or null.
  const uint8_t* Find(uint32_t position) const;
  // Renumbers the appended records (and the rewrites of them) to follow a
  // file of `file_size` bytes, when another program has appended since
  // they were numbered: a scan then shows the file's records and after
  // them this transaction's, each position once. Never moves them back.
  void FollowFileEnd(uint64_t file_size);
  // Positions of the appended records, in order.
  std::vector<uint32_t> AppendedPositions() const;
  const std::vector<Write>& Writes() const { return writes_; }

  size_t Mark() const { return writes_.size(); }
  void RollbackTo(size_t mark);
  void Clear() { RollbackTo(0); }

 private:
  void Index(size_t at);

  uint32_t record_length_;
  std::vector<Write> writes_;
  std::unordered_map<uint32_t, size_t> latest_;  // position -> index
  size_t appends_ = 0;
  uint64_t next_append_ = 0;  // position of the next append
};

}  // namespace q9dos

#endif  // Q9_SQLITE_PENDING_WRITES_H_
