#include "tests/reliability/shared_file_stress.h"

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/api/host_api.h"
#include "runtime/testing/memory_files.h"
#include "tests/files/file_backend.h"
#include "tests/recops/record_file.h"
#include "tests/reliability/process_owned_locks.h"
#include "tests/support/child_process.h"

namespace q9dos {

namespace {

constexpr char kLeaf[] = "STRESS.DAT";
// What the test sends an opener process when the appenders are done.
constexpr char kStop = 's';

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
  kBadArguments,
};

std::string Meaning(int end) {
  static const char* const kMeanings[] = {
      "no failure",      "a failed open",
      "a failed append", "a failed lock",
      "a failed read",   "a counter record it could not read",
      "a failed put",    "a failed unlock",
      "a failed close",  "arguments it could not read",
  };
  if (end >= 0 && end < static_cast<int>(std::size(kMeanings))) {
    return kMeanings[end];
  }
  return end < 0 ? "a crash or no start" : "status " + std::to_string(end);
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
int AppendRecords(const std::string& path, uint32_t record_len, int writer, int count) {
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
int IncrementCounter(const std::string& path, uint32_t record_len, int times) {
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
                 const std::function<bool()>& done, std::atomic<int>& cycles) {
  HostFile file(&DOS, Declaration(path, record_len));
  do {
    if (file.Call(OP_OPEN, {kModeShared}).error != 0) return kOpenFailed;
    if (file.Call(OP_CLOSE).error != 0) return kCloseFailed;
    ++cycles;
  } while (!done());
  return kEndedWell;
}

// A count crosses the channel as decimal digits and a newline.
void SendCount(ByteChannel& channel, int count) {
  for (char c : std::to_string(count) + "\n") channel.Send(c);
}

int ReceiveCount(ByteChannel& channel) {
  int count = 0;
  for (int c = channel.Receive(); c >= '0' && c <= '9'; c = channel.Receive()) {
    count = count * 10 + (c - '0');
  }
  return count;
}

// The numbers a role takes after the file's path; false when one is not a
// number.
bool Numbers(const std::vector<std::string>& args, size_t count,
             std::vector<int>* numbers) {
  if (args.size() != count + 1) return false;
  for (size_t i = 1; i <= count; ++i) {
    try {
      numbers->push_back(std::stoi(args[i]));
    } catch (const std::exception&) {
      return false;
    }
  }
  return true;
}

// One appender process, args: path, record length, first writer number,
// appenders, records each, opener thread (0/1), process-owned locks (0/1).
// Its appenders each run on a thread of their own, with an opener thread
// beside them when asked; it sends the opener's rounds before it ends.
int AppenderProcess(const std::vector<std::string>& args, ByteChannel& parent) {
  std::vector<int> n;
  if (!Numbers(args, 6, &n)) return kBadArguments;
  const std::string& path = args[0];
  const uint32_t record_len = static_cast<uint32_t>(n[0]);
  const int first_writer = n[1], appenders = n[2], records_each = n[3];
  std::unique_ptr<ProcessOwnedLocks> broken;
  std::unique_ptr<ScopedFileServices> use_broken;
  if (n[5] != 0) {
    broken = std::make_unique<ProcessOwnedLocks>();
    use_broken = std::make_unique<ScopedFileServices>(broken->table());
  }

  std::vector<int> ends(appenders + 1, kEndedWell);
  std::atomic<bool> appended{false};
  std::atomic<int> cycles{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < appenders; ++t) {
    threads.emplace_back([&, t] {
      ends[t] = AppendRecords(path, record_len, first_writer + t, records_each);
    });
  }
  std::thread opener;
  if (n[4] != 0) {
    opener = std::thread([&] {
      ends[appenders] = OpenAndClose(
          path, record_len, [&] { return appended.load(); }, cycles);
    });
  }
  for (std::thread& thread : threads) thread.join();
  appended = true;
  if (opener.joinable()) opener.join();
  SendCount(parent, cycles);
  for (int end : ends) {
    if (end != kEndedWell) return end;
  }
  return kEndedWell;
}
const ChildRole kAppenderProcess("StressAppenderProcess", AppenderProcess);

// args: path, record length, increments.
int LockHolderProcess(const std::vector<std::string>& args, ByteChannel&) {
  std::vector<int> n;
  if (!Numbers(args, 2, &n)) return kBadArguments;
  return IncrementCounter(args[0], static_cast<uint32_t>(n[0]), n[1]);
}
const ChildRole kLockHolderProcess("StressLockHolder", LockHolderProcess);

// args: path, record length. Opens and closes the file until the test says
// stop, then sends its rounds.
int OpenerProcess(const std::vector<std::string>& args, ByteChannel& parent) {
  std::vector<int> n;
  if (!Numbers(args, 1, &n)) return kBadArguments;
  std::atomic<int> cycles{0};
  const int end = OpenAndClose(
      args[0], static_cast<uint32_t>(n[0]), [&] { return parent.Ready(); }, cycles);
  if (parent.Receive() != kStop) return end;
  SendCount(parent, cycles);
  return end;
}
const ChildRole kOpenerProcess("StressOpener", OpenerProcess);

struct Worker {
  std::string role;
  std::unique_ptr<ChildProcess> process;
};

}  // namespace

StressReport RunStress(const StressPlan& plan) {
  StressReport report;
  const uint32_t record_len = plan.record_len;
  const std::string len = std::to_string(record_len);
  const bool counted = plan.lock_holders > 0;
  PlatformBackend files;
  files.Put(kLeaf, counted ? CounterRecord(0, record_len) : "");
  const std::string path = files.Path(kLeaf);

  auto start = [](const std::string& role, const ChildRole& body,
                  const std::vector<std::string>& args) {
    return Worker{role, std::make_unique<ChildProcess>(body, args)};
  };
  std::vector<Worker> workers;
  for (int p = 0; p < plan.appender_processes; ++p) {
    workers.push_back(start(
        "appender process " + std::to_string(p), kAppenderProcess,
        {path, len, std::to_string(p * plan.appenders_per_process),
         std::to_string(plan.appenders_per_process), std::to_string(plan.records_each),
         plan.opener_threads ? "1" : "0", plan.process_owned_locks ? "1" : "0"}));
  }
  for (int h = 0; h < plan.lock_holders; ++h) {
    workers.push_back(start("lock holder " + std::to_string(h), kLockHolderProcess,
                            {path, len, std::to_string(plan.increments_each)}));
  }
  std::vector<Worker> openers;
  for (int o = 0; o < plan.opener_processes; ++o) {
    openers.push_back(start("opener " + std::to_string(o), kOpenerProcess, {path, len}));
  }

  int cycles = 0;
  auto join = [&](Worker& worker) {
    const int end = worker.process->Join();
    if (end != kEndedWell && report.failure.empty()) {
      report.failure = worker.role + " ended with " + Meaning(end);
    }
  };
  for (Worker& worker : workers) {
    cycles += ReceiveCount(worker.process->channel());
    join(worker);
  }
  for (Worker& opener : openers) {
    opener.process->channel().Send(kStop);
    cycles += ReceiveCount(opener.process->channel());
    join(opener);
  }

  std::string bytes = files.Get(kLeaf).value_or("");
  if (counted) {
    report.counter = CounterValue(bytes.substr(0, record_len));
    bytes.erase(0, record_len);
  }
  report.tally = TallyRecords(bytes, record_len,
                              plan.appender_processes * plan.appenders_per_process,
                              plan.records_each);
  report.open_close_cycles = cycles;
  return report;
}

}  // namespace q9dos
