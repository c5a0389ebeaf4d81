/*
 * Runs one soak worker process. Appender threads add records in sequence, an updater rewrites
 * random records under OP_LOCK, and a reader scans forward and backward checking that each record
 * is whole and each writer's records are in order. Each of these threads opens the same file
 * through its own HostFile in shared mode, while the main thread samples resource usage. They
 * share a Shared object holding the path, the end time and the first failure, and a failure ends
 * every loop. Once all threads are joined, the counts go to the parent as one line, which
 * WorkerReport::Decode reads back.
 */
#include "tests/soak/soak_worker.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/api/host_api.h"
#include "tests/recops/record_file.h"
#include "tests/soak/locked_read.h"
#include "tests/soak/resource_usage.h"
#include "tests/soak/soak_record.h"

namespace q9dos {

namespace {

using Clock = std::chrono::steady_clock;

// Pauses that keep the file growing at a pace a 10-minute run can read
// back many times over: each appender adds at most some 300 records a
// second.
constexpr auto kAppendPause = std::chrono::milliseconds(3);
constexpr auto kUpdatePause = std::chrono::milliseconds(2);
constexpr auto kScanPause = std::chrono::milliseconds(20);
constexpr auto kSamplePause = std::chrono::milliseconds(500);

// What the threads of one worker share.
class Shared {
 public:
  Shared(std::string path, Clock::time_point end) : path_(std::move(path)), end_(end) {}
  const std::string& path() const { return path_; }
  // False as soon as any thread calls Fail or the end time passes; each thread's loop checks it
  // between steps, so one failure winds all of them down.
  bool Running() const { return !failed_ && Clock::now() < end_; }
  void Fail(const std::string& what) {
    std::lock_guard<std::mutex> hold(guard_);
    // Only the first failure's text is kept; later ones only set the flag.
    if (failure_.empty()) failure_ = what;
    failed_ = true;
  }
  std::string failure() {
    std::lock_guard<std::mutex> hold(guard_);
    return failure_;
  }

 private:
  std::string path_;
  Clock::time_point end_;
  // Atomic so Running can read it without taking the mutex.
  std::atomic<bool> failed_{false};
  std::mutex guard_;
  std::string failure_;
};

std::string Failed(const std::string& what, const CallResult& result) {
  return what + ": error " + result.Message();
}

// Appends records of `writer` in sequence until the time is up; answers how
// many it added.
int Append(Shared& shared, int writer) {
  HostFile file(&DOS, SoakDeclaration(shared.path()));
  if (const CallResult r = file.Call(OP_OPEN, {kModeShared}); r.error != 0) {
    shared.Fail(Failed("appender open", r));
    return 0;
  }
  int sequence = 0;
  while (shared.Running()) {
    file.SetRecord(MakeSoakRecord({writer, sequence, 0}));
    CallResult r;
    // kErrAccessDenied is retried after a yield with no limit; any other error ends this appender.
    do {
      r = file.Call(OP_ADD);
      if (r.error == kErrAccessDenied) std::this_thread::yield();
    } while (r.error == kErrAccessDenied);
    if (r.error != 0) {
      shared.Fail(Failed("append of writer " + std::to_string(writer), r));
      break;
    }
    // Counts only adds that succeeded, so a return of n means records 0..n-1 of this writer are in
    // the file.
    ++sequence;
    std::this_thread::sleep_for(kAppendPause);
  }
  file.Call(OP_CLOSE);
  return sequence;
}

// Updates records picked at random in place, under OP_LOCK from the read
// to the write; answers how many.
int64_t Update(Shared& shared, unsigned seed) {
  HostFile file(&DOS, SoakDeclaration(shared.path()));
  if (const CallResult r = file.Call(OP_OPEN, {kModeShared}); r.error != 0) {
    shared.Fail(Failed("updater open", r));
    return 0;
  }
  std::mt19937 random(seed);
  int64_t updates = 0;
  while (shared.Running()) {
    std::this_thread::sleep_for(kUpdatePause);
    // The lock is held from the count through the read and the rewrite, so the record cannot
    // change between them.
    if (const CallResult r = file.Call(OP_LOCK); r.error != 0) {
      shared.Fail(Failed("updater lock", r));
      break;
    }
    const CallResult count = file.Call(OP_RECORDS);
    bool updated = false;
    if (count.error == 0 && count.value > 0) {
      // Positions are 1-based byte offsets of record starts: with 10 records, a draw of 3 gives 3
      // * 64 + 1 = 193, the fourth record.
      const uint32_t pos =
          static_cast<uint32_t>(random() % count.value * kSoakRecordLen + 1);
      SoakRecord record;
      const CallResult got = file.Call(OP_GET, {pos});
      if (got.error != 0) {
        shared.Fail(Failed("updater read at " + std::to_string(pos), got));
      } else if (!ReadSoakRecord(file.RecordBytes(), &record)) {
        // Nothing else can write while the lock is held, so a record that does not read whole here
        // is a failure, not a write in progress.
        shared.Fail("torn record under the lock at " + std::to_string(pos) + ": " +
                    file.RecordBytes());
      } else {
        ++record.version;
        file.SetRecord(MakeSoakRecord(record));
        const CallResult put = file.Call(OP_PUT_POS, {pos});
        if (put.error != 0) {
          shared.Fail(Failed("update at " + std::to_string(pos), put));
        } else {
          updated = true;
        }
      }
    } else if (count.error != 0) {
      shared.Fail(Failed("updater count", count));
    }
    // Unlock runs whatever the read or the put did, so a failed step never leaves the file locked.
    if (const CallResult r = file.Call(OP_UNLOCK); r.error != 0) {
      shared.Fail(Failed("updater unlock", r));
      break;
    }
    if (updated) ++updates;
  }
  file.Call(OP_CLOSE);
  return updates;
}

// Reads the file forward and backward, in turns, until the time is up.
// Every record must be whole, and each writer's records must come in its
// order (backward: the reverse). A record that is not whole is read again
// under OP_LOCK: whole then, it was being written as the scan passed, and
// the scan starts over.
void Read(Shared& shared, WorkerReport& report) {
  HostFile file(&DOS, SoakDeclaration(shared.path()));
  if (const CallResult r = file.Call(OP_OPEN, {kModeShared}); r.error != 0) {
    shared.Fail(Failed("reader open", r));
    return;
  }
  bool forward = true;
  while (shared.Running()) {
    file.Call(OP_SET);
    const int32_t step = forward ? OP_NEXT : OP_PREVIOUS;
    // Every scan starts with OP_SET and a new map, so order is checked only within one scan.
    std::map<int, int> last;  // writer -> sequence last seen
    for (;;) {
      const CallResult r = file.Call(step);
      if (r.error == kErrEndOfFile) break;
      if (r.error != 0) {
        shared.Fail(Failed(forward ? "forward read" : "backward read", r));
        break;
      }
      SoakRecord record;
      if (!ReadSoakRecord(file.RecordBytes(), &record)) {
        // The pointer of the record just read is where ReadUnderLock reads it again; an empty
        // answer means it was whole under the lock.
        const uint32_t pos = static_cast<uint32_t>(file.Call(OP_POINTER).value);
        const std::string failure = ReadUnderLock(file, pos, &record);
        if (failure.empty()) {
          ++report.in_flight;
        } else {
          shared.Fail(failure);
        }
        // The break ends this scan either way; the next scan runs in the other direction.
        break;
      }
      ++report.records_read;
      const auto seen = last.find(record.writer);
      // Forward, a writer's sequence must rise strictly: after 5, a 5 or a 3 fails. Backward it
      // must fall. Other writers' records in between are skipped, since appenders interleave.
      if (seen != last.end() &&
          (forward ? record.sequence <= seen->second : record.sequence >= seen->second)) {
        shared.Fail("writer " + std::to_string(record.writer) + "'s record " +
                    std::to_string(record.sequence) + " out of order, " +
                    (forward ? "after " : "before ") + std::to_string(seen->second));
        break;
      }
      last[record.writer] = record.sequence;
    }
    // Counted even when the scan ended early on an in-flight record or a failure.
    ++report.scans;
    forward = !forward;
    std::this_thread::sleep_for(kScanPause);
  }
  file.Call(OP_CLOSE);
}

int RunWorker(const std::vector<std::string>& args, ByteChannel& parent) {
  WorkerReport report;
  int number = 0, seconds = 0;
  try {
    // The arguments are exactly the file, the number and the seconds; stoi throws on text that is
    // not a number. The parent still gets a report line, with the failure set.
    if (args.size() != 3) throw std::invalid_argument("count");
    number = std::stoi(args[1]);
    seconds = std::stoi(args[2]);
  } catch (const std::exception&) {
    report.failure = "the worker's arguments could not be read";
    for (char c : report.Encode()) parent.Send(c);
    return 1;
  }
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + std::chrono::seconds(seconds);
  Shared shared(args[0], end);

  report.appended.assign(kAppendersPerWorker, 0);
  std::vector<std::thread> threads;
  for (int a = 0; a < kAppendersPerWorker; ++a) {
    threads.emplace_back([&, a] {
      // Writer numbers are unique across workers: worker 3 with two appenders uses writers 6 and
      // 7. Each thread writes only its own slot, sized before any thread starts.
      report.appended[a] = Append(shared, number * kAppendersPerWorker + a);
    });
  }
  threads.emplace_back(
      [&] { report.updates = Update(shared, 1000u + static_cast<unsigned>(number)); });
  threads.emplace_back([&] { Read(shared, report); });

  UsageTrend trend;
  const double total = std::chrono::duration<double>(end - start).count();
  // With zero seconds Running is already false, so no sample divides by a zero total.
  while (shared.Running()) {
    std::this_thread::sleep_for(kSamplePause);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    trend.Add(elapsed / total, CurrentResourceUsage());
  }
  // The threads write into report, so it is read only after all of them are joined.
  for (std::thread& thread : threads) thread.join();
  report.memory_early_kb = trend.early().memory_kb;
  report.memory_late_kb = trend.late().memory_kb;
  report.handles_early = trend.early().handles;
  report.handles_late = trend.late().handles;
  report.samples_early = trend.early_samples();
  report.samples_late = trend.late_samples();
  report.failure = shared.failure();
  for (char c : report.Encode()) parent.Send(c);
  return report.failure.empty() ? 0 : 1;
}

}  // namespace

const ChildRole kSoakWorker("SoakWorker", RunWorker);

std::string WorkerReport::Encode() const {
  std::ostringstream out;
  // The appender count comes first so Decode knows how many counts follow; the failure text comes
  // last because it may hold spaces.
  out << appended.size();
  for (int a : appended) out << ' ' << a;
  out << ' ' << updates << ' ' << records_read << ' ' << scans << ' ' << in_flight << ' '
      << memory_early_kb << ' ' << memory_late_kb << ' ' << handles_early << ' '
      << handles_late << ' ' << samples_early << ' ' << samples_late << ' ' << failure
      << '\n';
  return out.str();
}

WorkerReport WorkerReport::Decode(const std::string& line) {
  WorkerReport report;
  std::istringstream in(line);
  size_t appenders = 0;
  in >> appenders;
  // A count of 64 or more is taken as none, so a garbled line cannot size a huge vector.
  report.appended.assign(appenders < 64 ? appenders : 0, 0);
  for (int& a : report.appended) in >> a;
  in >> report.updates >> report.records_read >> report.scans >> report.in_flight >>
      report.memory_early_kb >> report.memory_late_kb >> report.handles_early >>
      report.handles_late >> report.samples_early >> report.samples_late;
  // A missing or unparsable number sets the stream's fail state, and the report then carries only
  // this failure.
  if (!in) {
    report.failure = "the worker sent no report";
    return report;
  }
  // Leading blanks are skipped, then the rest of the line is the failure text, spaces included; an
  // empty rest means no failure.
  std::getline(in >> std::ws, report.failure);
  return report;
}

}  // namespace q9dos
