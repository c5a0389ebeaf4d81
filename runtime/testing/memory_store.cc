/*
 * Implements MemoryStore: files are shared File objects kept by name, and handles are numbered
 * entries that each hold their file, their open intent and their own position. Open and Create
 * check sharing against every handle already on the same File object before they add a handle.
 * Reads, writes, seeks and truncates work on the handle's file and position. Locks are a flat list
 * of ranges tagged with the handle that took them, and closing a handle drops its locks.
 */
#include "runtime/testing/memory_store.h"

#include <algorithm>
#include <cstring>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/files/file_position.h"

namespace q9dos {

// The pointer stays valid until that handle is erased, because map nodes do not move.
MemoryStore::Handle* MemoryStore::Find(uint32_t handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

// Files are compared by object, not by name, so only handles on this very File are checked.
bool MemoryStore::SharingConflict(const File* file, const OpenIntent& wanted) const {
  for (const auto& [number, open] : handles_) {
    if (open.file.get() == file && OpensConflict(open.intent, wanted)) return true;
  }
  return false;
}

uint32_t MemoryStore::AddHandle(std::shared_ptr<File> file, const OpenIntent& intent) {
  // Handle numbers are never reused while the store lives, so a stale
  // handle cannot reach another file; 0 is skipped after wrap-around.
  while (next_handle_ == 0 || handles_.count(next_handle_) != 0) ++next_handle_;
  const uint32_t handle = next_handle_++;
  handles_[handle] = Handle{std::move(file), intent, 0};
  return handle;
}

// Pointers are checked, then the mode, then whether the name exists, then sharing. `*handle` is
// written only on success.
int MemoryStore::Open(const char* name, uint32_t mode, uint32_t* handle) {
  if (name == nullptr || handle == nullptr) return kErrInvalidParameter;
  OpenIntent intent;
  if (int rc = DecodeOpenMode(mode, &intent); rc != kErrNone) return rc;
  auto it = files_.find(name);
  if (it == files_.end()) return kErrFileNotFound;
  if (SharingConflict(it->second.get(), intent)) return kErrSharingViolation;
  *handle = AddHandle(it->second, intent);
  return kErrNone;
}

int MemoryStore::Create(const char* name, uint32_t* handle) {
  if (name == nullptr || handle == nullptr) return kErrInvalidParameter;
  // An empty name is refused. Any other name that is not yet in the store gets a new empty file
  // through `files_[name]`.
  if (*name == '\0') return kErrPathNotFound;
  OpenIntent intent;
  DecodeOpenMode(kAccessReadWrite | kShareCompat, &intent);
  auto& file = files_[name];
  if (file == nullptr) {
    file = std::make_shared<File>();
  } else {
    if (SharingConflict(file.get(), intent)) return kErrSharingViolation;
    // The existing File is emptied in place, so handles still open on it without conflict see zero
    // bytes.
    file->bytes.clear();
  }
  *handle = AddHandle(file, intent);
  return kErrNone;
}

int MemoryStore::Close(uint32_t handle) {
  if (Find(handle) == nullptr) return kErrInvalidHandle;
  // Locks taken through the handle go before the handle itself, so `locks_` never names a closed
  // handle. LockRange's `handles_.at` relies on this.
  locks_.erase(std::remove_if(locks_.begin(), locks_.end(),
                              [&](const Lock& l) { return l.handle == handle; }),
               locks_.end());
  handles_.erase(handle);
  return kErrNone;
}

int MemoryStore::Read(uint32_t handle, uint32_t count, void* buf, uint32_t limit,
                      uint32_t* got) {
  // `*got` is zeroed first, so a caller sees 0 on every failure.
  if (got != nullptr) *got = 0;
  Handle* h = Find(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (got == nullptr || (buf == nullptr && count != 0)) return kErrInvalidParameter;
  if (!h->intent.reads) return kErrAccessDenied;
  const std::string& bytes = h->file->bytes;
  uint64_t n = std::min<uint64_t>(ReadableCount(h->position, count), limit);
  // The count is also capped by the bytes left past the position. For example, with 10 bytes and
  // position 8, at most 2 are copied, and none at or past the end.
  n = h->position >= bytes.size() ? 0 : std::min<uint64_t>(n, bytes.size() - h->position);
  if (n != 0) std::memcpy(buf, bytes.data() + h->position, n);
  h->position += n;
  *got = static_cast<uint32_t>(n);
  return kErrNone;
}

int MemoryStore::Write(uint32_t handle, uint32_t count, const void* buf, uint32_t limit,
                       uint32_t* put) {
  if (put != nullptr) *put = 0;
  Handle* h = Find(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (put == nullptr || (buf == nullptr && count != 0)) return kErrInvalidParameter;
  if (!h->intent.writes) return kErrAccessDenied;
  if (int rc = CheckWriteRange(h->position, count); rc != kErrNone) return rc;
  const uint32_t n = std::min(count, limit);
  // A zero-byte write leaves the file and the position unchanged.
  if (n == 0) return kErrNone;
  std::string& bytes = h->file->bytes;
  // Writing beyond the end fills the gap with zero bytes.
  if (bytes.size() < h->position + n) bytes.resize(h->position + n, '\0');
  std::memcpy(&bytes[h->position], buf, n);
  h->position += n;
  *put = n;
  return kErrNone;
}

int MemoryStore::Seek(uint32_t handle, uint32_t offset, uint32_t origin) {
  Handle* h = Find(handle);
  if (h == nullptr) return kErrInvalidHandle;
  uint32_t position = 0;
  if (int rc = ResolveSeek(h->position, h->file->bytes.size(), offset, origin, &position);
      rc != kErrNone)
    return rc;
  // The position changes only when ResolveSeek succeeds, so a failed seek keeps the old one.
  h->position = position;
  return kErrNone;
}

int MemoryStore::Commit(uint32_t handle) {
  // There is nothing to flush, so only the handle is checked.
  return Find(handle) == nullptr ? kErrInvalidHandle : kErrNone;
}

int MemoryStore::Remove(const char* name) {
  if (name == nullptr) return kErrInvalidParameter;
  auto it = files_.find(name);
  if (it == files_.end()) return kErrFileNotFound;
  for (const auto& [number, open] : handles_) {
    // Deleting is refused while any handle still refers to the file.
    if (open.file == it->second) return kErrSharingViolation;
  }
  files_.erase(it);
  return kErrNone;
}

int MemoryStore::Truncate(uint32_t handle) {
  Handle* h = Find(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (!h->intent.writes) return kErrAccessDenied;
  // The file ends at the handle's position. A position past the end extends the file with zero
  // bytes.
  h->file->bytes.resize(h->position, '\0');
  return kErrNone;
}

int MemoryStore::GetPos(uint32_t handle, uint32_t* pos) {
  if (pos != nullptr) *pos = 0;
  Handle* h = Find(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (pos == nullptr) return kErrInvalidParameter;
  *pos = static_cast<uint32_t>(h->position);
  return kErrNone;
}

int MemoryStore::GetLen(uint32_t handle, uint32_t* len) {
  if (len != nullptr) *len = 0;
  Handle* h = Find(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (len == nullptr) return kErrInvalidParameter;
  return ReportLength(h->file->bytes.size(), len);
}

int MemoryStore::LockRange(uint32_t handle, uint32_t offset, uint32_t length) {
  Handle* h = Find(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (length == 0) return kErrInvalidParameter;
  // The end is taken in 64 bits so that offset plus length cannot wrap. Ranges are half-open: with
  // 10..20 locked, a request at 19 for 5 bytes conflicts, but one at 20 does not.
  const uint64_t end = uint64_t{offset} + length;
  for (const Lock& lock : locks_) {
    const Handle& owner = handles_.at(lock.handle);
    // Ranges held through any handle of the file exclude each other, the
    // asking handle's own included.
    if (owner.file == h->file && lock.offset < end && offset < lock.offset + lock.length)
      return kErrSharingViolation;
  }
  locks_.push_back(Lock{handle, offset, length});
  return kErrNone;
}

int MemoryStore::UnlockRange(uint32_t handle, uint32_t offset, uint32_t length) {
  if (Find(handle) == nullptr) return kErrInvalidHandle;
  auto it = std::find_if(locks_.begin(), locks_.end(), [&](const Lock& l) {
    return l.handle == handle && l.offset == offset && l.length == length;
  });
  // Only a range locked through this handle with this very region can be
  // released.
  if (it == locks_.end()) return kErrInvalidParameter;
  // Only the first exact match is released, so a range locked twice needs two unlocks.
  locks_.erase(it);
  return kErrNone;
}

}  // namespace q9dos
