#ifndef _WIN32

#include "tests/reliability/shared_file_stress.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <new>
#include <thread>
#include <vector>

#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/api/host_api.h"
#include "tests/files/file_backend.h"
#include "tests/recops/record_file.h"
#include "tests/support/fork_child.h"

namespace {

constexpr char kLeaf[] = "STRESS.DAT";

// How a worker ended: its exit status.
enum WorkerEnd {
  kEndedWell = 0,
  kOpenFailed,
  kAppendFailed,
  kLockFailed,
  kReadFailed,
  kNotACounter,
  kPutFailed,
  kUnlockFailed,
  kCloseFailed,
};

std::string Meaning(int end) {
  static const char* const kMeanings[] = {
      "no failure",
      "a failed open",
      "a failed append",
      "a failed lock",
      "a failed read",
      "a counter record it could not read",
      "a failed put",
      "a failed unlock",
      "a failed close",
  };
  if (end >= 0 && end < static_cast<int>(std::size(kMeanings))) {
    return kMeanings[end];
  }
  return "status " + std::to_string(end);
}

FileDeclaration Declaration(const std::string& path, uint32_t record_len) {
  FileDeclaration d;
  d.name = path;
  d.record_len = record_len;
  d.class_desc = StringRecordDescriptor(record_len);
  return d;
}

// Appends `count` records of `writer`, trying an append again at once when
// another declaration holds the lock.
int AppendRecords(const std::string& path, uint32_t record_len, int writer,
                  int count) {
  HostFile file(&DOS, Declaration(path, record_len));
  if (file.Call(OP_OPEN, {kModeShared}).error != 0) return kOpenFailed;
  for (int s = 0; s < count; ++s) {
    file.SetRecord(MakeRecord(writer, s, record_len));
    for (;;) {
      const int rc = file.Call(OP_ADD).error;
      if (rc == 0) break;
      if (rc != kErrAccessDenied) return kAppendFailed;
      std::this_thread::yield();
    }
  }
  return file.Call(OP_CLOSE).error == 0 ? kEndedWell : kCloseFailed;
}

// Adds 1 to the counter record at position 1, `times` times, holding the
// file's lock from the read to the write.
int IncrementCounter(const std::string& path, uint32_t record_len,
                     int times) {
  HostFile file(&DOS, Declaration(path, record_len));
  if (file.Call(OP_OPEN, {kModeShared}).error != 0) return kOpenFailed;
  for (int i = 0; i < times; ++i) {
    if (file.Call(OP_LOCK).error != 0) return kLockFailed;
    if (file.Call(OP_GET, {1}).error != 0) return kReadFailed;
    const int value = CounterValue(file.RecordBytes());
    if (value < 0) return kNotACounter;
    file.SetRecord(CounterRecord(value + 1, record_len));
    if (file.Call(OP_PUT_POS, {1}).error != 0) return kPutFailed;
    if (file.Call(OP_UNLOCK).error != 0) return kUnlockFailed;
  }
  return file.Call(OP_CLOSE).error == 0 ? kEndedWell : kCloseFailed;
}

// Opens and closes the file through a declaration of its own, at least once
// and then until `done` says so; counts the rounds in `cycles`.
int OpenAndClose(const std::string& path, uint32_t record_len,
                 const std::function<bool()>& done,
                 std::atomic<int>& cycles) {
  HostFile file(&DOS, Declaration(path, record_len));
  do {
    if (file.Call(OP_OPEN, {kModeShared}).error != 0) return kOpenFailed;
    if (file.Call(OP_CLOSE).error != 0) return kCloseFailed;
    ++cycles;
  } while (!done());
  return kEndedWell;
}

// A count in memory that forked children share with the parent.
class SharedCount {
 public:
  static_assert(std::atomic<int>::is_always_lock_free);
  SharedCount() {
    void* memory = mmap(nullptr, sizeof(std::atomic<int>),
                        PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                        -1, 0);
    if (memory != MAP_FAILED) count_ = new (memory) std::atomic<int>(0);
  }
  ~SharedCount() {
    if (count_ != nullptr) munmap(count_, sizeof *count_);
  }
  SharedCount(const SharedCount&) = delete;
  SharedCount& operator=(const SharedCount&) = delete;
  bool ok() const { return count_ != nullptr; }
  std::atomic<int>& count() { return *count_; }

 private:
  std::atomic<int>* count_ = nullptr;
};

// One appender process: its appenders, each on a thread of its own, and
// an opener thread beside them when the plan asks for one.
int AppenderProcess(const StressPlan& plan, const std::string& path,
                    int process, std::atomic<int>& cycles) {
  const int appenders = plan.appenders_per_process;
  std::vector<int> ends(appenders + 1, kEndedWell);
  std::atomic<bool> appended{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < appenders; ++t) {
    threads.emplace_back([&, t] {
      ends[t] = AppendRecords(path, plan.record_len,
                              process * appenders + t, plan.records_each);
    });
  }
  std::thread opener;
  if (plan.opener_threads) {
    opener = std::thread([&] {
      ends[appenders] = OpenAndClose(
          path, plan.record_len, [&] { return appended.load(); }, cycles);
    });
  }
  for (std::thread& thread : threads) thread.join();
  appended = true;
  if (opener.joinable()) opener.join();
  for (int end : ends) {
    if (end != kEndedWell) return end;
  }
  return kEndedWell;
}

struct Worker {
  std::string role;
  pid_t pid;
};

// Whether the write end of `fd`'s pipe has been closed by everyone.
bool Hung(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

}  // namespace

StressReport RunStress(const StressPlan& plan) {
  StressReport report;
  const uint32_t record_len = plan.record_len;
  const bool counted = plan.lock_holders > 0;
  PlatformBackend files;
  files.Put(kLeaf, counted ? CounterRecord(0, record_len) : "");
  const std::string path = files.Path(kLeaf);
  SharedCount cycles;
  int appending[2];  // closed by the parent once the appenders are done
  if (!cycles.ok() || pipe(appending) != 0) {
    report.failure = "could not set up shared memory or a pipe";
    return report;
  }

  // Every child drops the write end, so that only the parent's keeps the
  // pipe open.
  auto start = [&](const std::function<int()>& body) {
    return StartChild([&] {
      close(appending[1]);
      return body();
    });
  };
  std::vector<Worker> workers;
  for (int p = 0; p < plan.appender_processes; ++p) {
    workers.push_back({"appender process " + std::to_string(p), start([&] {
      return AppenderProcess(plan, path, p, cycles.count());
    })});
  }
  for (int h = 0; h < plan.lock_holders; ++h) {
    workers.push_back({"lock holder " + std::to_string(h), start([&] {
      return IncrementCounter(path, record_len, plan.increments_each);
    })});
  }
  std::vector<Worker> openers;
  for (int o = 0; o < plan.opener_processes; ++o) {
    openers.push_back({"opener " + std::to_string(o), start([&] {
      return OpenAndClose(path, record_len,
                          [&] { return Hung(appending[0]); }, cycles.count());
    })});
  }
  close(appending[0]);

  auto join = [&](const std::vector<Worker>& group) {
    for (const Worker& worker : group) {
      const int end = JoinChild(worker.pid);
      if (end != kEndedWell && report.failure.empty()) {
        report.failure = worker.role + " ended with " + Meaning(end);
      }
    }
  };
  join(workers);
  close(appending[1]);
  join(openers);

  std::string bytes = files.Get(kLeaf).value_or("");
  if (counted) {
    report.counter = CounterValue(bytes.substr(0, record_len));
    bytes.erase(0, record_len);
  }
  report.tally = TallyRecords(
      bytes, record_len, plan.appender_processes * plan.appenders_per_process,
      plan.records_each);
  report.open_close_cycles = cycles.count().load();
  return report;
}

#endif  // _WIN32
