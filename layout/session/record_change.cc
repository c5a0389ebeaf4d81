/*
 * Collects the records a change writes. Overwrite keeps a copy per position in a map, so a
 * repeated position replaces the earlier bytes. Append adds onto one buffer. ReplaceAll clears
 * both and sets replaces_, after which RequireNoReplacement makes Overwrite and Append throw.
 */
#include "layout/session/record_change.h"

#include <stdexcept>
#include <utility>

namespace q9dos {

void RecordChange::RequireNoReplacement() const {
  if (replaces_)
    throw std::logic_error("a change that replaces all records takes no other records");
}

void RecordChange::Overwrite(uint64_t position, const uint8_t* bytes) {
  RequireNoReplacement();
  overwrites_[position].assign(bytes, bytes + length_);
}

void RecordChange::Append(const uint8_t* bytes, size_t size) {
  RequireNoReplacement();
  appended_.insert(appended_.end(), bytes, bytes + size);
}

void RecordChange::Append(std::vector<uint8_t>&& records) {
  RequireNoReplacement();
  // Takes over the caller's buffer when there is nothing yet, avoiding a copy.
  if (appended_.empty())
    appended_ = std::move(records);
  else
    Append(records.data(), records.size());
}

void RecordChange::ReplaceAll(std::vector<uint8_t>&& records) {
  overwrites_.clear();
  appended_.clear();
  // Frees the appended buffer's memory too, since the replacement holds its own records.
  appended_.shrink_to_fit();
  replaces_ = true;
  replacement_ = std::move(records);
}

}  // namespace q9dos
