#include "driver/bufio/buffered_file.h"

#include <algorithm>
#include <cstring>

#include "host/driver_services.h"
#include "host/file_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {
// Offsets and counts are 32-bit; sums are compared in 64 bits so that a
// window near the 4 GB limit never wraps around.
uint64_t End(uint32_t start, uint32_t count) {
  return static_cast<uint64_t>(start) + count;
}
}  // namespace

void BufferedFile::Init() {
  handle_ = 0;
  error_ = 0;
  mode_ = 0;
  window_pos_ = 0;
  window_len_ = 0;
  cursor_ = 0;
  capacity_ = 0;
  data_ = nullptr;
  flags_ = 0;
}

void BufferedFile::SetFlag(uint8_t flag, bool on) {
  flags_ = static_cast<uint8_t>(on ? (flags_ | flag) : (flags_ & ~flag));
}

void BufferedFile::RestartWindow(uint32_t offset) {
  window_pos_ = offset;
  cursor_ = 0;
  window_len_ = 0;
  SetFlag(kStale, true);
  SetFlag(kLoadFromStart, false);
}

// --- Open, create, close, commit. -----------------------------------------

int32_t BufferedFile::Open(const char* name, uint32_t mode) {
  error_ = 0;
  mode_ = mode;
  error_ = __OsOpenFile(name, &handle_, mode);
  if (error_ != 0) handle_ = 0;
  return error_;
}

int32_t BufferedFile::Create(const char* name, uint32_t attributes) {
  error_ = __OsCreateFile(name, &handle_, attributes);
  if (error_ == 0) {
    __OsCloseFile(handle_);  // the new file is only made here, never kept
    handle_ = 0;
  }
  return error_;
}

void BufferedFile::Close() {
  if (handle_ == 0) return;
  error_ = __OsCloseFile(handle_);
  handle_ = 0;
}

void BufferedFile::Destroy() {
  Close();
  if (owns_data()) Qor$Free(data_);
  data_ = nullptr;
  capacity_ = 0;
  window_len_ = 0;
  cursor_ = 0;
  SetFlag(kOwnsData, false);
  SetFlag(kDirty, false);
}

int32_t BufferedFile::Commit() {
  error_ = __OsCommitFile(handle_);
  return error_;
}

// --- Buffer and buffering. ------------------------------------------------

uint8_t* BufferedFile::SetBuffer(uint32_t buffering, void* memory, uint32_t size) {
  error_ = 0;
  const bool drop_buffer = memory == nullptr && size == 0;
  bool want_buffered = buffered();
  if (buffering == kBufferingOn) want_buffered = true;
  if (buffering == kBufferingOff || drop_buffer) want_buffered = false;
  if (want_buffered != buffered() && SwitchBuffering(want_buffered) != 0) {
    return data_;
  }

  if (memory != nullptr) {
    // Our own buffer handed back keeps its ownership; it is not freed twice.
    const bool owned = memory == data_ && owns_data();
    if (size > 0) ReplaceBuffer(static_cast<uint8_t*>(memory), size, owned);
  } else if (drop_buffer) {
    // Buffering is off by now, and with it the window is clean.
    if (owns_data()) Qor$Free(data_);
    data_ = nullptr;
    capacity_ = 0;
    SetFlag(kOwnsData, false);
  } else if (size != capacity_) {
    auto* fresh = static_cast<uint8_t*>(Qor$Alloc(size));
    if (fresh == nullptr) {
      error_ = kErrNotEnoughMemory;
      return data_;
    }
    if (ReplaceBuffer(fresh, size, /*owned=*/true) != 0) Qor$Free(fresh);
  }
  if (window_len_ > capacity_) window_len_ = capacity_;
  return data_;
}

int32_t BufferedFile::ReplaceBuffer(uint8_t* memory, uint32_t size, bool owned) {
  // A smaller buffer cannot hold the window: write it first, and keep the
  // old buffer when that fails, so that no unwritten byte is cut off.
  if (size < capacity_ && Flush() != 0) return error_;
  if (data_ != nullptr && memory != data_) {
    std::memcpy(memory, data_, std::min(size, capacity_));
    if (owns_data()) Qor$Free(data_);
  }
  data_ = memory;
  capacity_ = size;
  SetFlag(kOwnsData, owned);
  return 0;
}

int32_t BufferedFile::SwitchBuffering(bool on) {
  if (on) {
    // Whatever was read or written directly lies at or around the host's
    // position; an empty stale window there hides none of it.
    uint32_t position = 0;
    if (handle_ != 0) {
      error_ = __OsGetFilePos(handle_, &position);
      if (error_ != 0) return error_;
    }
    RestartWindow(position);
    SetFlag(kBuffered, true);
    return 0;
  }
  // Direct writes must never be overwritten by a later flush of this
  // window, so it is written now; direct calls continue at the buffered
  // position.
  if (Flush() != 0) return error_;
  const uint32_t position = window_pos_ + cursor_;
  if (handle_ != 0) {
    error_ = __OsSeekFile(handle_, position, kSeekFromStart);
    if (error_ != 0) return error_;
  }
  RestartWindow(position);
  SetFlag(kBuffered, false);
  return 0;
}

// --- Flush, seek, read, write. --------------------------------------------

int32_t BufferedFile::Flush() {
  error_ = 0;
  if (dirty()) {
    error_ = __OsSeekFile(handle_, window_pos_, kSeekFromStart);
    if (error_ == 0) {
      uint32_t put = 0;
      error_ = __OsWriteFile(handle_, window_len_, data_, &put);
      if (error_ == 0 && put != window_len_) error_ = kErrAccessDenied;
    }
  }
  if (error_ == 0) {
    SetFlag(kDirty, false);
    window_len_ = 0;
  }
  return error_;
}

int32_t BufferedFile::Seek(uint32_t offset) {
  if (!buffered()) {
    error_ = __OsSeekFile(handle_, offset, kSeekFromStart);
    return error_;
  }
  if (window_pos_ <= offset && offset <= End(window_pos_, window_len_)) {
    cursor_ = offset - window_pos_;
    error_ = 0;
    return 0;
  }
  if (Flush() != 0) return error_;
  RestartWindow(offset);
  return 0;
}

uint8_t* BufferedFile::LoadWindow(uint32_t offset, uint32_t count) {
  if (!stale() && window_pos_ <= offset &&
      End(offset, count) <= End(window_pos_, window_len_) && data_ != nullptr) {
    cursor_ = offset - window_pos_;
    return data_ + cursor_;
  }
  // A window placed to end at a record below the cursor loads from its
  // start; any other load starts at the offset.
  const bool from_start = (flags_ & kLoadFromStart) != 0 && stale() && window_len_ == 0 &&
                          window_pos_ <= offset &&
                          End(offset, count) <= End(window_pos_, capacity_);
  const uint32_t start = from_start ? window_pos_ : offset;
  SetFlag(kLoadFromStart, false);
  if (Flush() != 0) return nullptr;
  if (data_ == nullptr || count > capacity_) return nullptr;

  error_ = __OsSeekFile(handle_, start, kSeekFromStart);
  uint32_t got = 0;
  if (error_ == 0) error_ = __OsReadFile(handle_, capacity_, data_, &got);
  if (error_ != 0 || got > capacity_) {
    // Whatever a failed read left in the buffer is not the file's.
    RestartWindow(offset);
    return nullptr;
  }
  window_len_ = got;
  SetFlag(kStale, false);
  window_pos_ = start;
  cursor_ = offset - start;
  if (window_len_ < capacity_) data_[window_len_] = kEndOfFileMark;
  return data_ + cursor_;
}

bool BufferedFile::CopyFromWindow(uint32_t offset, void* dest, uint32_t count) {
  if (!buffered() || stale() || data_ == nullptr || offset < window_pos_ ||
      End(offset, count) > End(window_pos_, window_len_)) {
    return false;
  }
  cursor_ = offset - window_pos_;
  std::memcpy(dest, data_ + cursor_, count);
  cursor_ += count;
  error_ = 0;
  return true;
}

bool BufferedFile::SeekForWriteInWindow(uint32_t offset, uint32_t count) {
  if (!buffered() || offset < window_pos_ || offset > End(window_pos_, window_len_)) {
    return false;
  }
  const uint32_t cursor = offset - window_pos_;
  if (End(cursor, count) > capacity_) return false;
  cursor_ = cursor;
  error_ = 0;
  return true;
}

void BufferedFile::WriteAtCursor(const void* src, uint32_t count) {
  std::memcpy(data_ + cursor_, src, count);
  flags_ |= kDirty;
  cursor_ += count;
  if (cursor_ > window_len_) window_len_ = cursor_;
}

void BufferedFile::PlaceWindowEndingAt(uint32_t end) {
  if (!buffered() || !stale() || window_len_ != 0 || cursor_ != 0 || dirty()) {
    return;
  }
  const uint32_t position = window_pos_;
  if (end < position) return;
  const uint32_t start = end > capacity_ ? end - capacity_ : 0;
  if (start >= position) return;
  window_pos_ = start;
  cursor_ = position - start;
  SetFlag(kLoadFromStart, true);
}

int32_t BufferedFile::Read(void* dest, uint32_t count) {
  if (!buffered()) {
    uint32_t got = 0;
    error_ = __OsReadFile(handle_, count, dest, &got);
    return error_ != 0 ? -1 : static_cast<int32_t>(got);
  }
  const uint8_t* at = LoadWindow(window_pos_ + cursor_, count);
  if (at == nullptr) return -1;
  // A window loaded from below the position may end before it (a file cut
  // behind our back): nothing to read there.
  const uint32_t n = window_len_ > cursor_ ? std::min(count, window_len_ - cursor_) : 0;
  if (n > 0) std::memcpy(dest, at, n);
  cursor_ += n;
  return static_cast<int32_t>(n);
}

int32_t BufferedFile::Write(const void* src, uint32_t count) {
  if (!buffered()) {
    uint32_t put = 0;
    error_ = __OsWriteFile(handle_, count, src, &put);
    return error_ != 0 ? -1 : static_cast<int32_t>(put);
  }
  error_ = 0;
  if (count == 0) return 0;
  if (cursor_ > window_len_) {
    // Only a flush leaves the cursor behind the valid bytes, and the window
    // is clean then. The bytes before the cursor are no longer the window's
    // (a buffer change may even have dropped them), so they must not be
    // written back: the window starts afresh at the current position.
    window_pos_ += cursor_;
    cursor_ = 0;
  }
  if (End(cursor_, count) > capacity_) {
    if (Flush() != 0) return -1;
    window_pos_ += cursor_;
    cursor_ = 0;
    if (count > capacity_) return WriteThrough(src, count);
  }
  std::memcpy(data_ + cursor_, src, count);
  SetFlag(kDirty, true);
  cursor_ += count;
  if (cursor_ > window_len_) window_len_ = cursor_;
  return static_cast<int32_t>(count);
}

int32_t BufferedFile::WriteThrough(const void* src, uint32_t count) {
  // The window is clean and empty at the current position; the bytes go to
  // the host in one write and the window restarts behind them.
  const uint32_t position = window_pos_;
  uint32_t put = 0;
  error_ = __OsSeekFile(handle_, position, kSeekFromStart);
  if (error_ == 0) error_ = __OsWriteFile(handle_, count, src, &put);
  RestartWindow(error_ == 0 ? position + put : position);
  return error_ != 0 ? -1 : static_cast<int32_t>(put);
}

// --- Truncate, length, locks. ---------------------------------------------

int32_t BufferedFile::Truncate(uint32_t offset) {
  // Unwritten bytes below the offset belong to the file; the ones above are
  // cut off together with the file's own. A window that lies wholly at or
  // above the offset has nothing to keep and is dropped unwritten.
  const bool keeps_window_bytes = window_pos_ < offset;
  if (dirty() && keeps_window_bytes && Flush() != 0) return error_;
  error_ = __OsSeekFile(handle_, offset, kSeekFromStart);
  if (error_ != 0) return error_;
  uint32_t put = 0;
  error_ = __OsWriteFile(handle_, 0, nullptr, &put);
  if (error_ != 0) return error_;
  error_ = __OsFileTruncate(handle_);
  if (error_ != 0) return error_;
  SetFlag(kDirty, false);
  RestartWindow(0);
  return 0;
}

uint32_t BufferedFile::Length() {
  uint32_t length = 0;
  QueryLength(&length);
  return length;
}

int32_t BufferedFile::QueryLength(uint32_t* length) {
  *length = 0;
  if (handle_ == 0) return 0;
  uint32_t position = 0;
  const int position_known = __OsGetFilePos(handle_, &position) == 0;
  const int32_t rc = __OsGetFileLen(handle_, length);
  if (rc != 0) *length = 0;
  if (position_known) __OsSeekFile(handle_, position, kSeekFromStart);
  return rc;
}

int32_t BufferedFile::Lock(uint32_t offset, uint32_t length) {
  error_ = __OsLockFile(handle_, offset, length);
  return error_;
}

int32_t BufferedFile::Unlock(uint32_t offset, uint32_t length) {
  error_ = __OsUnlockFile(handle_, offset, length);
  return error_;
}

}  // namespace q9dos
