#include "tests/reliability/process_owned_locks.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "host/host_errors.h"

namespace q9dos {

namespace {

// Where the real lock goes: past any file the stress tests write.
constexpr uint32_t kFarOffset = 0x40000000;
constexpr uint32_t kModeDenyNone = 0x42;

// What the process holds of one file: the wrapper's own open, how many
// declarations have the file open, and how many hold its lock.
struct FileEntry {
  uint32_t own = 0;
  bool own_open = false;
  int opens = 0;
  int holders = 0;
};

std::mutex& Guard() {
  static std::mutex m;
  return m;
}

std::map<std::string, FileEntry>& Files() {
  static std::map<std::string, FileEntry> files;
  return files;
}

// The file name behind each handle the driver was given.
std::map<uint32_t, std::string>& Names() {
  static std::map<uint32_t, std::string> names;
  return names;
}

// The declarations of this process that have a file open now.
std::atomic<int>& OpenDeclarations() {
  static std::atomic<int> open{0};
  return open;
}

// Length reads meet in pairs: the first of a pair waits for a second while
// another declaration of the process has a file open (up to 50 ms, as a
// call can take milliseconds under emulation). Two appenders that both hold
// the broken lock then both see the same end before either writes, so
// however fast or slow the build, the lock's fault shows.
struct Meeting {
  std::mutex guard;
  std::condition_variable met;
  bool waiting = false;
  uint64_t pairs = 0;
};

Meeting& LengthReads() {
  static Meeting meeting;
  return meeting;
}

int Open(const char* name, uint32_t* handle, uint32_t mode) {
  const int rc = PlatformFileServices()->open(name, handle, mode);
  if (rc != 0) return rc;
  ++OpenDeclarations();
  std::lock_guard<std::mutex> hold(Guard());
  Names()[*handle] = name;
  FileEntry& entry = Files()[name];
  if (entry.opens++ == 0) {
    entry.own_open = PlatformFileServices()->open(name, &entry.own, kModeDenyNone) == 0;
  }
  return 0;
}

int Close(uint32_t handle) {
  {
    std::lock_guard<std::mutex> hold(Guard());
    const auto name = Names().find(handle);
    if (name != Names().end()) {
      FileEntry& entry = Files()[name->second];
      if (--entry.opens == 0) {
        if (entry.own_open) PlatformFileServices()->close(entry.own);
        Files().erase(name->second);
      }
      Names().erase(name);
      --OpenDeclarations();
    }
  }
  LengthReads().met.notify_all();
  return PlatformFileServices()->close(handle);
}

// Takes the process's lock for the first holder, and simply grants it to
// the others.
int Lock(uint32_t handle, uint32_t offset, uint32_t length) {
  std::lock_guard<std::mutex> hold(Guard());
  const auto name = Names().find(handle);
  if (name == Names().end()) return kErrInvalidHandle;
  FileEntry& entry = Files()[name->second];
  if (!entry.own_open) return kErrInvalidHandle;
  if (entry.holders == 0) {
    const int rc = PlatformFileServices()->lock(entry.own, kFarOffset + offset, length);
    if (rc != 0) return rc;
  }
  ++entry.holders;
  return 0;
}

int GetLength(uint32_t handle, uint32_t* length) {
  const int rc = PlatformFileServices()->get_len(handle, length);
  if (rc != 0) return rc;
  Meeting& m = LengthReads();
  std::unique_lock<std::mutex> hold(m.guard);
  if (m.waiting) {
    m.waiting = false;
    ++m.pairs;
    m.met.notify_all();
    return rc;
  }
  const uint64_t pairs = m.pairs;
  m.waiting = true;
  m.met.wait_for(hold, std::chrono::milliseconds(50),
                 [&] { return m.pairs != pairs || OpenDeclarations() < 2; });
  if (m.pairs == pairs) m.waiting = false;
  return rc;
}

int Unlock(uint32_t handle, uint32_t offset, uint32_t length) {
  std::lock_guard<std::mutex> hold(Guard());
  const auto name = Names().find(handle);
  if (name == Names().end()) return kErrInvalidHandle;
  FileEntry& entry = Files()[name->second];
  if (entry.holders == 0) return kErrInvalidParameter;
  if (--entry.holders > 0) return 0;
  return PlatformFileServices()->unlock(entry.own, kFarOffset + offset, length);
}

}  // namespace

ProcessOwnedLocks::ProcessOwnedLocks() : table_(*PlatformFileServices()) {
  table_.open = &Open;
  table_.close = &Close;
  table_.lock = &Lock;
  table_.unlock = &Unlock;
  table_.get_len = &GetLength;
}

}  // namespace q9dos
