/*
 * Implements FileServiceCounter. The outermost live counter puts a counting table in force whose
 * entries count one call and forward it to the table that was in force before. Nested counters
 * link through `outer_` into a chain that starts at g_innermost. CountCall adds to every counter
 * on that chain, so each one sees calls from its own start on. Ending a counter restores
 * g_innermost, and ending the outermost one also puts back the saved table, so counters must end
 * in reverse order of their making.
 */
#include "runtime/testing/file_service_counter.h"

namespace q9dos {

namespace {

// The innermost live counter; calls are counted there and passed on through
// its `counted_` table. Swapped only while no call is in flight.
FileServiceCounter* g_innermost = nullptr;
// Set only by the outermost counter and shared by every nested one, so all counting entries
// forward to the same table.
const FileServices* g_passed_to = nullptr;

// Starting at the innermost counter lets CountCall's walk outward reach every live counter.
void CountOne(FileService service) { g_innermost->CountCall(service); }

int CountedOpen(const char* name, uint32_t* handle, uint32_t mode) {
  // The call is counted before it is forwarded, so a call that fails still counts.
  CountOne(FileService::kOpen);
  return g_passed_to->open(name, handle, mode);
}
int CountedCreate(const char* name, uint32_t* handle, uint32_t attributes) {
  CountOne(FileService::kCreate);
  return g_passed_to->create(name, handle, attributes);
}
int CountedClose(uint32_t handle) {
  CountOne(FileService::kClose);
  return g_passed_to->close(handle);
}
int CountedRead(uint32_t handle, uint32_t count, void* buf, uint32_t* got) {
  CountOne(FileService::kRead);
  return g_passed_to->read(handle, count, buf, got);
}
int CountedWrite(uint32_t handle, uint32_t count, const void* buf, uint32_t* put) {
  CountOne(FileService::kWrite);
  return g_passed_to->write(handle, count, buf, put);
}
int CountedSeek(uint32_t handle, uint32_t offset, uint32_t origin) {
  CountOne(FileService::kSeek);
  return g_passed_to->seek(handle, offset, origin);
}
int CountedCommit(uint32_t handle) {
  CountOne(FileService::kCommit);
  return g_passed_to->commit(handle);
}
int CountedRemove(const char* name) {
  CountOne(FileService::kRemove);
  return g_passed_to->remove(name);
}
int CountedTruncate(uint32_t handle) {
  CountOne(FileService::kTruncate);
  return g_passed_to->truncate(handle);
}
int CountedGetPos(uint32_t handle, uint32_t* pos) {
  CountOne(FileService::kGetPos);
  return g_passed_to->get_pos(handle, pos);
}
int CountedGetLen(uint32_t handle, uint32_t* len) {
  CountOne(FileService::kGetLen);
  return g_passed_to->get_len(handle, len);
}
int CountedLock(uint32_t handle, uint32_t offset, uint32_t length) {
  CountOne(FileService::kLock);
  return g_passed_to->lock(handle, offset, length);
}
int CountedUnlock(uint32_t handle, uint32_t offset, uint32_t length) {
  CountOne(FileService::kUnlock);
  return g_passed_to->unlock(handle, offset, length);
}

// The entries follow the field order of FileServices, with the table size first.
const FileServices kCountingServices = {
    sizeof(FileServices), CountedOpen,   CountedCreate, CountedClose,  CountedRead,
    CountedWrite,         CountedSeek,   CountedCommit, CountedRemove, CountedTruncate,
    CountedGetPos,        CountedGetLen, CountedLock,   CountedUnlock};

}  // namespace

// `counts_` has no initializer, so Reset zeroes it before g_innermost points here and calls can
// arrive.
FileServiceCounter::FileServiceCounter() : outer_(g_innermost), counted_(nullptr) {
  Reset();
  if (outer_ == nullptr) {
    // A nested counter leaves the table alone and `counted_` stays null; only the outermost keeps
    // what it replaced.
    counted_ = SetFileServices(&kCountingServices);
    g_passed_to = counted_;
  }
  g_innermost = this;
}

FileServiceCounter::~FileServiceCounter() {
  g_innermost = outer_;
  if (outer_ == nullptr) {
    // Restores whatever table was in force when the outermost counter was made.
    SetFileServices(counted_);
    g_passed_to = nullptr;
  }
}

uint64_t FileServiceCounter::Count(FileService service) const {
  const auto index = static_cast<unsigned>(service);
  // A service outside the array gives 0 instead of reading past `counts_`.
  return index < kFileServiceCount ? counts_[index].load(std::memory_order_relaxed) : 0;
}

uint64_t FileServiceCounter::Total() const {
  uint64_t total = 0;
  // Each count is loaded separately, so calls in flight during the sum may be partly included.
  for (const auto& count : counts_) total += count.load(std::memory_order_relaxed);
  return total;
}

void FileServiceCounter::Reset() {
  for (auto& count : counts_) count.store(0, std::memory_order_relaxed);
}

void FileServiceCounter::CountCall(FileService service) {
  const auto index = static_cast<unsigned>(service);
  // With outer counter A and inner counter B, one read adds 1 to both B and A.
  for (FileServiceCounter* c = this; c != nullptr; c = c->outer_)
    c->counts_[index].fetch_add(1, std::memory_order_relaxed);
}

}  // namespace q9dos
