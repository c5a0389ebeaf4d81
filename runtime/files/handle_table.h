// Pieces the platform file services share: the table that turns 32-bit host
// handles (never 0) into the platform's opens, and the ranges each handle
// has locked. A handle's own ranges exclude each other as on Windows, and
// only a range locked with the very same region can be released.
#ifndef Q9_RUNTIME_FILES_HANDLE_TABLE_H_
#define Q9_RUNTIME_FILES_HANDLE_TABLE_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace q9dos {

class LockedRanges {
 public:
  bool Overlaps(uint64_t offset, uint64_t length) const {
    return std::any_of(ranges_.begin(), ranges_.end(), [&](const Range& r) {
      return r.offset < offset + length && offset < r.offset + r.length;
    });
  }
  bool Holds(uint64_t offset, uint64_t length) const {
    return std::find(ranges_.begin(), ranges_.end(), Range{offset, length}) !=
           ranges_.end();
  }
  void Add(uint64_t offset, uint64_t length) { ranges_.push_back({offset, length}); }
  void Remove(uint64_t offset, uint64_t length) {
    auto it = std::find(ranges_.begin(), ranges_.end(), Range{offset, length});
    if (it != ranges_.end()) ranges_.erase(it);
  }

 private:
  struct Range {
    uint64_t offset, length;
    bool operator==(const Range& o) const {
      return offset == o.offset && length == o.length;
    }
  };
  std::vector<Range> ranges_;
};

// Handles are numbered upwards from 1 and not reused until the numbers wrap,
// so a stale handle does not reach a newer open. One handle is used by one
// thread at a time; the table itself may be used from many. A table lives
// for the whole process (the platform closes what is still open at exit).
template <typename Open>
class HandleTable {
 public:
  uint32_t Add(std::unique_ptr<Open> open) {
    std::lock_guard<std::mutex> guard(mutex_);
    while (next_ == 0 || opens_.count(next_) != 0) ++next_;
    const uint32_t handle = next_++;
    opens_[handle] = std::move(open);
    return handle;
  }
  std::shared_ptr<Open> Find(uint32_t handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = opens_.find(handle);
    return it == opens_.end() ? nullptr : it->second;
  }
  std::shared_ptr<Open> Take(uint32_t handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = opens_.find(handle);
    if (it == opens_.end()) return nullptr;
    auto open = std::move(it->second);
    opens_.erase(it);
    return open;
  }

 private:
  std::mutex mutex_;
  std::map<uint32_t, std::shared_ptr<Open>> opens_;
  uint32_t next_ = 1;
};

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_HANDLE_TABLE_H_
