/*
 * A process-wide table that maps handle numbers to the layouts and files of the C API. The handle
 * pointers given to callers are those numbers cast to pointer types, so every lookup goes through
 * the table and never through the pointer. Add stores an object under a fresh number, Find looks
 * it up under a shared lock, and Take removes it and returns ownership, after which Find refuses
 * that number. Layouts and files draw from one counter, so a layout's number never names a file.
 */
#include "capi/handle_table.h"

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "capi/api_error.h"
#include "capi/api_handles.h"

namespace q9dos {

namespace {

// Both maps sit behind one shared_mutex: Add and Take hold it exclusively, while lookups share it
// and may run together.
class ApiHandleTable {
 public:
  uintptr_t Add(std::shared_ptr<ApiLayout> layout) {
    std::unique_lock<std::shared_mutex> hold(mutex_);
    // UnusedNumber reads and advances last_ and checks both maps, so it must run under the
    // exclusive lock already held here.
    const uintptr_t number = UnusedNumber();
    layouts_.emplace(number, std::move(layout));
    return number;
  }

  uintptr_t Add(std::unique_ptr<ApiFile> file) {
    std::unique_lock<std::shared_mutex> hold(mutex_);
    const uintptr_t number = UnusedNumber();
    files_.emplace(number, std::move(file));
    return number;
  }

  // Null when `number` is no live layout.
  const std::shared_ptr<ApiLayout>* FindLayout(uintptr_t number) const {
    std::shared_lock<std::shared_mutex> hold(mutex_);
    const auto found = layouts_.find(number);
    // The pointer into the map stays valid after the lock is released, because inserting other
    // keys (even with a rehash) does not move an unordered_map's elements; only erasing this key
    // does.
    return found == layouts_.end() ? nullptr : &found->second;
  }

  ApiFile* FindFile(uintptr_t number) const {
    std::shared_lock<std::shared_mutex> hold(mutex_);
    const auto found = files_.find(number);
    // The raw pointer stays valid until TakeFile moves the owning unique_ptr out and erases the
    // entry.
    return found == files_.end() ? nullptr : found->second.get();
  }

  std::shared_ptr<ApiLayout> TakeLayout(uintptr_t number) {
    std::unique_lock<std::shared_mutex> hold(mutex_);
    return Take(layouts_, number);
  }

  std::unique_ptr<ApiFile> TakeFile(uintptr_t number) {
    std::unique_lock<std::shared_mutex> hold(mutex_);
    return Take(files_, number);
  }

 private:
  // Moves the owner out before erasing, so the object outlives its entry and passes to the caller;
  // shared_ptr and unique_ptr both convert from nullptr for the not-found case.
  template <typename Map>
  static typename Map::mapped_type Take(Map& map, uintptr_t number) {
    const auto found = map.find(number);
    if (found == map.end()) return nullptr;
    typename Map::mapped_type taken = std::move(found->second);
    map.erase(found);
    return taken;
  }

  // The next number after the last one handed out that is neither 0 nor in
  // use. Numbers only wrap on a 32-bit target, after 2^32 handles.
  uintptr_t UnusedNumber() {
    // For example, with last_ at 5 and 6 already in files_, the loop skips 6 and returns 7; after
    // a wrap, 0 is skipped as well.
    do {
      ++last_;
    } while (last_ == 0 || layouts_.count(last_) != 0 || files_.count(last_) != 0);
    return last_;
  }

  // Mutable so the const lookups can take the shared lock.
  mutable std::shared_mutex mutex_;
  uintptr_t last_ = 0;
  std::unordered_map<uintptr_t, std::shared_ptr<ApiLayout>> layouts_;
  std::unordered_map<uintptr_t, std::unique_ptr<ApiFile>> files_;
};

// Made on first use and never destroyed: a handle may still be closed
// while the process exits.
ApiHandleTable& Table() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static ApiHandleTable* const table = new ApiHandleTable;
  return *table;
}

// The handle value is the number itself; the two casts only carry the number there and back.
uintptr_t NumberOf(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

template <typename Handle>
Handle* HandleOf(uintptr_t number) {
  return reinterpret_cast<Handle*>(number);
}

[[noreturn]] void RefuseHandle(const void* handle, const char* kind) {
  throw RecordError(kErrInvalidHandle, std::string(kind) + " handle " +
                                           std::to_string(NumberOf(handle)) +
                                           " is no live handle of this library: it was "
                                           "closed or freed, or never handed out");
}

}  // namespace

q9dos_layout* AddLayout(std::shared_ptr<ApiLayout> layout) {
  return HandleOf<q9dos_layout>(Table().Add(std::move(layout)));
}

const std::shared_ptr<ApiLayout>& FindLayout(const q9dos_layout* handle) {
  // Null is refused by RequireNonNull before any lookup.
  RequireNonNull(handle, "the layout");
  const std::shared_ptr<ApiLayout>* layout = Table().FindLayout(NumberOf(handle));
  if (layout == nullptr) RefuseHandle(handle, "the layout");
  // The reference points into the table and stays valid until TakeLayout removes this handle.
  return *layout;
}

std::shared_ptr<ApiLayout> TakeLayout(const q9dos_layout* handle) {
  // There is no null check: null is number 0, which is never handed out, so Take finds nothing and
  // returns null.
  return Table().TakeLayout(NumberOf(handle));
}

q9dos_file* AddFile(std::unique_ptr<ApiFile> file) {
  return HandleOf<q9dos_file>(Table().Add(std::move(file)));
}

ApiFile& FindFile(const q9dos_file* handle) {
  RequireNonNull(handle, "the file");
  ApiFile* file = Table().FindFile(NumberOf(handle));
  if (file == nullptr) RefuseHandle(handle, "the file");
  return *file;
}

std::unique_ptr<ApiFile> TakeFile(const q9dos_file* handle) {
  return Table().TakeFile(NumberOf(handle));
}

}  // namespace q9dos
