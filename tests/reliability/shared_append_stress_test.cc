// Shared appends under real concurrency: processes (POSIX only, Windows has
// no fork) and threads appending to one file in mode 0x42 through DOS on
// the platform's file services. Every record carries its writer, its
// sequence number and a checksum; the file must end with every record of
// every writer, whole, once and in its writer's order.
//
// The same thread test against a deliberately broken host, whose file lock
// is a classic process-wide fcntl lock (a process is always granted its own
// lock, so two declarations in one process never exclude each other), must
// find lost or torn records: it shows that the check can fail.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/file_services_table.h"
#include "runtime/host_api.h"
#include "tests/files/file_backend.h"
#include "tests/recops/record_file.h"

namespace {

constexpr uint32_t kRecordLen = 32;
constexpr uint32_t kModeShared = 0x42;

uint32_t Checksum(int writer, int sequence) {
  uint32_t h = 2166136261u;
  for (int v : {writer, sequence}) {
    for (int i = 0; i < 4; ++i) {
      h = (h ^ static_cast<uint8_t>(v >> (8 * i))) * 16777619u;
    }
  }
  return h;
}

std::string MakeRecord(int writer, int sequence) {
  char text[kRecordLen + 1];
  std::snprintf(text, sizeof text, "W%02d S%06d C%08X ---------\n", writer,
                sequence, Checksum(writer, sequence));
  return std::string(text, kRecordLen);
}

// "" when `bytes` holds exactly `each` records of each of `writers`
// writers, whole and in each writer's order; otherwise the first problem.
std::string CheckRecords(const std::string& bytes, int writers, int each) {
  if (bytes.size() != static_cast<size_t>(writers) * each * kRecordLen) {
    return "file of " + std::to_string(bytes.size()) + " bytes, expected " +
           std::to_string(static_cast<size_t>(writers) * each * kRecordLen);
  }
  std::map<int, int> next;
  for (size_t at = 0; at < bytes.size(); at += kRecordLen) {
    const std::string record = bytes.substr(at, kRecordLen);
    int w = -1, s = -1;
    unsigned c = 0;
    if (std::sscanf(record.c_str(), "W%02d S%06d C%08X", &w, &s, &c) != 3 ||
        c != Checksum(w, s) || record != MakeRecord(w, s)) {
      return "torn record at offset " + std::to_string(at) + ": " + record;
    }
    if (s != next[w]++) {
      return "writer " + std::to_string(w) + " record " + std::to_string(s) +
             " out of order at offset " + std::to_string(at);
    }
  }
  return "";
}

// One writer: opens `path` shared and appends `count` records, retrying an
// append that was refused because another writer held the lock. Returns 0,
// or a code for the step that failed.
int AppendRecords(const std::string& path, int writer, int count) {
  FileDeclaration d;
  d.name = path;
  d.record_len = kRecordLen;
  d.class_desc = StringRecordDescriptor(kRecordLen);
  HostFile file(&DOS, d);
  if (file.Call(OP_OPEN, {kModeShared}).error != 0) return 1;
  for (int s = 0; s < count; ++s) {
    file.SetRecord(MakeRecord(writer, s));
    for (;;) {
      const int rc = file.Call(OP_ADD).error;
      if (rc == 0) break;
      if (rc != kErrAccessDenied) return 2;
      std::this_thread::yield();
    }
  }
  return file.Call(OP_CLOSE).error == 0 ? 0 : 3;
}

TEST(SharedAppendStress, EightProcessesAppendFiveThousandEach) {
  constexpr int kProcesses = 8;
  constexpr int kEach = 5000;
  PlatformBackend files;
  files.Put("STRESS.DAT", "");
  const std::string path = files.Path("STRESS.DAT");
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    if (pid == 0) _exit(AppendRecords(path, p, kEach));
    children.push_back(pid);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(CheckRecords(files.Get("STRESS.DAT").value_or(""), kProcesses,
                         kEach),
            "");
}

// Two declarations of one file in one process, appending from two threads.
std::string AppendFromTwoThreads(int each) {
  PlatformBackend files;
  files.Put("THREADS.DAT", "");
  const std::string path = files.Path("THREADS.DAT");
  int results[2] = {-1, -1};
  std::thread a([&] { results[0] = AppendRecords(path, 0, each); });
  std::thread b([&] { results[1] = AppendRecords(path, 1, each); });
  a.join();
  b.join();
  if (results[0] != 0 || results[1] != 0) {
    return "writers ended with " + std::to_string(results[0]) + " and " +
           std::to_string(results[1]);
  }
  return CheckRecords(files.Get("THREADS.DAT").value_or(""), 2, each);
}

TEST(SharedAppendStress, TwoDeclarationsInOneProcessFromTwoThreads) {
  EXPECT_EQ(AppendFromTwoThreads(5000), "");
}

// The broken host: the platform's services, but the file lock is a classic
// fcntl lock on a descriptor of the wrapper's own, which belongs to the
// process and is always granted to it again.
class ClassicLocks {
 public:
  ClassicLocks() {
    table_ = *PlatformFileServices();
    table_.open = &Open;
    table_.close = &Close;
    table_.lock = &Lock;
    table_.unlock = &Unlock;
  }
  const FileServices* table() const { return &table_; }

 private:
  static std::mutex& Guard() {
    static std::mutex m;
    return m;
  }
  static std::map<uint32_t, int>& Fds() {
    static std::map<uint32_t, int> fds;
    return fds;
  }
  static int Open(const char* name, uint32_t* handle, uint32_t mode) {
    const int rc = PlatformFileServices()->open(name, handle, mode);
    if (rc == 0) {
      std::lock_guard<std::mutex> hold(Guard());
      Fds()[*handle] = ::open(name, O_RDWR | O_CLOEXEC);
    }
    return rc;
  }
  static int Close(uint32_t handle) {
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
  static int SetLock(uint32_t handle, uint32_t offset, uint32_t length,
                     short type) {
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
  static int Lock(uint32_t handle, uint32_t offset, uint32_t length) {
    const int rc = SetLock(handle, offset, length, F_WRLCK);
    std::this_thread::yield();  // let the other thread in while we "hold" it
    return rc;
  }
  static int Unlock(uint32_t handle, uint32_t offset, uint32_t length) {
    return SetLock(handle, offset, length, F_UNLCK);
  }

  FileServices table_;
};

TEST(SharedAppendStress, ABrokenHostLockIsCaught) {
  ClassicLocks broken;
  ScopedFileServices use(broken.table());
  const std::string failure = AppendFromTwoThreads(5000);
  std::printf("broken host: %s\n", failure.c_str());
  EXPECT_NE(failure, "") << "process-wide locks let two declarations in one "
                            "process append at the same end; the check "
                            "must see lost or torn records";
}

}  // namespace

#endif  // _WIN32
