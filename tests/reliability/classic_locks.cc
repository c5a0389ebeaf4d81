#ifndef _WIN32

#include "tests/reliability/classic_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "host/host_errors.h"

namespace {

std::mutex& Guard() {
  static std::mutex m;
  return m;
}

std::map<uint32_t, int>& Fds() {
  static std::map<uint32_t, int> fds;
  return fds;
}

int Open(const char* name, uint32_t* handle, uint32_t mode) {
  const int rc = PlatformFileServices()->open(name, handle, mode);
  if (rc == 0) {
    std::lock_guard<std::mutex> hold(Guard());
    Fds()[*handle] = ::open(name, O_RDWR | O_CLOEXEC);
  }
  return rc;
}

int Close(uint32_t handle) {
  {
    std::lock_guard<std::mutex> hold(Guard());
    auto it = Fds().find(handle);
    if (it != Fds().end()) {
      ::close(it->second);
      Fds().erase(it);
    }
  }
  return PlatformFileServices()->close(handle);
}

int SetLock(uint32_t handle, uint32_t offset, uint32_t length, short type) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> hold(Guard());
    fd = Fds()[handle];
  }
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  return fcntl(fd, F_SETLK, &lock) == 0 ? 0 : kErrSharingViolation;
}

// Waits up to 2 ms for `counter` to reach 2.
void AwaitSecond(std::atomic<int>& counter) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
  while (counter < 2 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(10));
}

std::atomic<int>& Holders() {
  static std::atomic<int> holders{0};
  return holders;
}

// A granted lock waits a moment (2 ms at most, however slow the sleeps of
// a loaded machine) for another thread to be granted it too, so that
// however fast the build, two writers meet inside the region that the lock
// should have kept to one of them.
int Lock(uint32_t handle, uint32_t offset, uint32_t length) {
  const int rc = SetLock(handle, offset, length, F_WRLCK);
  if (rc == 0) {
    ++Holders();
    AwaitSecond(Holders());
  }
  return rc;
}

std::atomic<int>& LengthsRead() {
  static std::atomic<int> read{0};
  return read;
}

thread_local bool counted_length = false;

// While two writers hold the lock, each waits after reading the file's
// length for the other to read it too: the one that met the other at the
// lock first would otherwise often append before the other looked, and
// the broken lock would go unseen.
int GetLength(uint32_t handle, uint32_t* length) {
  const int rc = PlatformFileServices()->get_len(handle, length);
  if (rc == 0 && Holders() >= 2 && !counted_length) {
    counted_length = true;
    ++LengthsRead();
    AwaitSecond(LengthsRead());
  }
  return rc;
}

int Unlock(uint32_t handle, uint32_t offset, uint32_t length) {
  if (counted_length) {
    counted_length = false;
    --LengthsRead();
  }
  --Holders();
  return SetLock(handle, offset, length, F_UNLCK);
}

}  // namespace

ClassicLocks::ClassicLocks() : table_(*PlatformFileServices()) {
  table_.open = &Open;
  table_.close = &Close;
  table_.lock = &Lock;
  table_.unlock = &Unlock;
  table_.get_len = &GetLength;
}

#endif  // _WIN32
