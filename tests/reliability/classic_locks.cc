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
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (Holders() < 2 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(10));
  }
  return rc;
}

int Unlock(uint32_t handle, uint32_t offset, uint32_t length) {
  --Holders();
  return SetLock(handle, offset, length, F_UNLCK);
}

}  // namespace

ClassicLocks::ClassicLocks() : table_(*PlatformFileServices()) {
  table_.open = &Open;
  table_.close = &Close;
  table_.lock = &Lock;
  table_.unlock = &Unlock;
}

#endif  // _WIN32
