// The records a change of ours writes (guarded_change.h): whole records
// overwritten at positions the file holds and records added at its end, or
// the whole of the file's records at once.
#ifndef Q9_LAYOUT_SESSION_RECORD_CHANGE_H_
#define Q9_LAYOUT_SESSION_RECORD_CHANGE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace q9dos {

class RecordChange {
 public:
  explicit RecordChange(uint32_t record_length) : length_(record_length) {}

  uint32_t RecordLength() const { return length_; }
  // The record at the 1-based `position` gets the RecordLength() bytes at
  // `bytes`; a later call for the same position wins.
  void Overwrite(uint64_t position, const uint8_t* bytes);
  // Adds whole records (a multiple of RecordLength() bytes).
  void Append(const uint8_t* bytes, size_t size);
  void Append(std::vector<uint8_t>&& records);
  // Makes this a change after which the file holds exactly `records` (a
  // multiple of RecordLength() bytes) and nothing more: the records that
  // differ are overwritten, those past the file's end added, and a longer
  // file is cut. Drops what Overwrite and Append gave; calling either of
  // them afterwards throws std::logic_error.
  void ReplaceAll(std::vector<uint8_t>&& records);

  // True when the change writes nothing whatever the file holds. A
  // replacement is never empty: it empties a file that holds records.
  bool Empty() const { return !replaces_ && overwrites_.empty() && appended_.empty(); }
  const std::map<uint64_t, std::vector<uint8_t>>& Overwrites() const {
    return overwrites_;
  }
  const std::vector<uint8_t>& Appended() const { return appended_; }
  uint64_t AppendedRecords() const { return appended_.size() / length_; }
  bool ReplacesAll() const { return replaces_; }
  // The records of ReplaceAll.
  const std::vector<uint8_t>& Replacement() const { return replacement_; }

 private:
  void RequireNoReplacement() const;

  uint32_t length_;
  std::map<uint64_t, std::vector<uint8_t>> overwrites_;  // position -> bytes
  std::vector<uint8_t> appended_;
  bool replaces_ = false;
  std::vector<uint8_t> replacement_;
};

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_RECORD_CHANGE_H_
