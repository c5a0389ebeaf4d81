// q9soak: a long mixed run against one DOS file (scripts/soak runs it).
//
//   q9soak SECONDS [--workers N] [--folder DIR] [--q9dos PATH]
//
// Worker processes (tests/soak/soak_worker.h), each with appender, updater
// and reader threads, work on SOAK.DAT in DIR for SECONDS while this
// process runs q9dos export and, where q9dos has it, q9dos sql over the
// file again and again. At the end every record must be accounted for, the
// versions must add up to the updates made, no reader may have seen a torn
// record, and each process's peak memory and handles must have stayed
// flat. Prints its figures and ends with status 0, or 1 on any failure.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/driver_entry.h"
#include "host/opcodes.h"
#include "runtime/api/host_api.h"
#include "tests/recops/record_file.h"
#include "tests/soak/file_accounting.h"
#include "tests/soak/locked_read.h"
#include "tests/soak/outside_reads.h"
#include "tests/soak/resource_usage.h"
#include "tests/soak/soak_worker.h"
#include "tests/support/child_process.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace q9dos {

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The pause between rounds of outside reads. A round starts only if its pause ends before the
// run's end.
constexpr auto kOutsidePause = std::chrono::seconds(2);
// The sampler sleeps this long before each sample.
constexpr auto kSamplePause = std::chrono::milliseconds(500);

// A seconds value of 0 means no duration was given yet. Any positive value ends the search for it.
struct Options {
  int seconds = 0;
  int workers = 3;
  std::string folder = ".";
#if defined(_WIN32)
  std::string q9dos = Q9_BINARY_DIR "/q9dos.exe";
#else
  std::string q9dos = Q9_BINARY_DIR "/q9dos";
#endif
};

// Flags with a value consume the next argument, and the first bare argument is the duration.
// Example: "60 --workers 4" gives 60 s and 4 workers. A second bare argument, or a flag with no
// value once seconds is set, makes the parse fail. Bad numbers throw from stoi and are caught.
bool ParseOptions(int argc, char** argv, Options* options) {
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      const bool has_value = i + 1 < argc;
      if (arg == "--workers" && has_value) {
        options->workers = std::stoi(argv[++i]);
      } else if (arg == "--folder" && has_value) {
        options->folder = argv[++i];
      } else if (arg == "--q9dos" && has_value) {
        options->q9dos = argv[++i];
      } else if (options->seconds == 0) {
        options->seconds = std::stoi(arg);
      } else {
        return false;
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  return options->seconds > 0 && options->workers > 0 && options->workers <= 30;
}

// Paths are made absolute with native separators because they are passed to child processes and to
// q9dos.
std::string Absolute(const std::string& path) {
  return fs::absolute(fs::path(path)).make_preferred().string();
}

// Waits for the worker's report line; -1 from the channel ends it early.
std::string ReceiveLine(ByteChannel& channel) {
  // Reading stops at a newline or a negative answer. What came so far, possibly empty, is returned
  // for decoding.
  std::string line;
  for (int c = channel.Receive(); c >= 0 && c != '\n'; c = channel.Receive())
    line.push_back(static_cast<char>(c));
  return line;
}

// "peak memory 28268 -> 29052 KB, handles 12 -> 12 (flat)" for the peaks
// of a run's two halves; clears *flat when they grew, or when a half has no
// sample to compare.
std::string Flatness(const ResourceUsage& early, const ResourceUsage& late,
                     int samples_early, int samples_late, bool* flat) {
  // Both halves need a sample. Without one, ok is false and the line says TOO FEW SAMPLES instead
  // of GREW.
  const bool sampled = samples_early > 0 && samples_late > 0;
  const bool ok =
      sampled && StayedFlat(early.memory_kb, late.memory_kb, early.handles, late.handles);
  *flat = *flat && ok;
  return "peak memory " + std::to_string(early.memory_kb) + " -> " +
         std::to_string(late.memory_kb) + " KB, handles " +
         std::to_string(early.handles) + " -> " + std::to_string(late.handles) +
         (ok        ? " (flat)"
          : sampled ? " (GREW)"
                    : " (TOO FEW SAMPLES)") +
         ", " + std::to_string(samples_early) + " + " + std::to_string(samples_late) +
         " samples";
}

int RunSoak(const Options& options) {
  const std::string folder = Absolute(options.folder);
  fs::create_directories(folder);
  const std::string file = Absolute(folder + "/SOAK.DAT");
  const std::string layout = Absolute(folder + "/soak.layout");
  // The data file starts empty each run, so every record in it comes from this run's workers.
  std::ofstream(file, std::ios::binary | std::ios::trunc).close();
  std::ofstream(layout) << kSoakLayout;

  HostFile locked(&DOS, SoakDeclaration(file));
  OutsideReader outside(Absolute(options.q9dos), file, layout, folder, &locked);
  // A failing "SELECT 1" run turns the SQL queries off for the whole soak.
  const bool sql = outside.HasSql();
  std::printf("soak: %d processes of %d threads for %d s on %s%s\n", options.workers,
              kAppendersPerWorker + 3, options.seconds, file.c_str(),
              sql ? "" : " (q9dos has no sql here)");
  std::fflush(stdout);

  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + std::chrono::seconds(options.seconds);
  std::vector<std::unique_ptr<ChildProcess>> workers;
  for (int w = 0; w < options.workers; ++w) {
    const std::vector<std::string> args = {file, std::to_string(w),
                                           std::to_string(options.seconds)};
    // Each worker gets the file, its index and the duration.
    workers.push_back(std::make_unique<ChildProcess>(kSoakWorker, args));
  }

  // Opened once the workers run: a forked worker shares none of it.
  if (const CallResult r = locked.Call(OP_OPEN, {kModeShared}); r.error) {
    std::fprintf(stderr, "q9soak: %s: OP_OPEN: error %s\n", file.c_str(),
                 r.Message().c_str());
    return 1;
  }
  OutsideReads reads;
  UsageTrend own;
  // Only the sampler thread writes own; the main thread reads it only after join.
  std::thread sampler([&] {
    const double total = options.seconds;
    while (Clock::now() < end) {
      std::this_thread::sleep_for(kSamplePause);
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      own.Add(elapsed / total, CurrentResourceUsage());
    }
  });
  for (int round = 0; Clock::now() + kOutsidePause < end; ++round) {
    std::this_thread::sleep_for(kOutsidePause);
    outside.Export(&reads);
    // When SQL is present, odd rounds query backward and even rounds forward.
    if (sql) outside.Query(/*backward=*/round % 2 == 1, &reads);
  }
  sampler.join();

  std::vector<std::string> failures;
  std::map<int, int> appended;
  WorkerReport sum;
  bool flat = true;
  std::vector<std::string> usage_lines;
  for (int w = 0; w < options.workers; ++w) {
    // Each worker's report line is read before that worker is joined.
    const WorkerReport report = WorkerReport::Decode(ReceiveLine(workers[w]->channel()));
    const int status = workers[w]->Join();
    if (!report.failure.empty()) {
      failures.push_back("worker " + std::to_string(w) + ": " + report.failure);
    } else if (status != 0) {
      failures.push_back("worker " + std::to_string(w) + " ended with " +
                         std::to_string(status));
    }
    for (size_t a = 0; a < report.appended.size(); ++a) {
      // Writer ids number appenders across workers: worker w's appender a gets w *
      // kAppendersPerWorker + a, the same ids AccountFor compares the file against.
      appended[w * kAppendersPerWorker + static_cast<int>(a)] = report.appended[a];
    }
    sum.updates += report.updates;
    sum.records_read += report.records_read;
    sum.scans += report.scans;
    sum.in_flight += report.in_flight;
    usage_lines.push_back("soak usage: worker " + std::to_string(w) + ": " +
                          Flatness({report.memory_early_kb, report.handles_early},
                                   {report.memory_late_kb, report.handles_late},
                                   report.samples_early, report.samples_late, &flat));
  }
  usage_lines.push_back(
      "soak usage: this process: " +
      Flatness(own.early(), own.late(), own.early_samples(), own.late_samples(), &flat));
  if (!reads.failure.empty()) failures.push_back(reads.failure);
  // The locked handle is closed before the file's bytes are read. By then every worker has been
  // joined, so nothing is writing.
  locked.Call(OP_CLOSE);

  std::ifstream in(file, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  const FileAccount account = AccountFor(bytes, appended);
  // The versions summed over all records must equal the updates all workers reported.
  const bool versions_add_up = account.versions == sum.updates;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::printf("soak records: %s, in %.0f s\n", account.Summary().c_str(), seconds);
  std::printf("soak updates: %lld under OP_LOCK, versions add up to %lld%s\n",
              static_cast<long long>(sum.updates),
              static_cast<long long>(account.versions),
              versions_add_up ? "" : " (LOST UPDATES)");
  std::printf(
      "soak scans: %lld records read in %lld forward and backward "
      "scans, %lld read again while being written\n",
      static_cast<long long>(sum.records_read), static_cast<long long>(sum.scans),
      static_cast<long long>(sum.in_flight));
  std::printf(
      "soak outside: %d exports and %d SQL queries, %lld rows, %lld "
      "read again while being written\n",
      reads.exports, reads.queries, static_cast<long long>(reads.rows),
      static_cast<long long>(reads.in_flight));
  for (const std::string& line : usage_lines) std::printf("%s\n", line.c_str());
  // A run that completed no export counts as a failure.
  if (reads.exports == 0) failures.push_back("no export ran to its end");
  if (!account.Clean()) failures.push_back("records not accounted for");
  if (!versions_add_up) failures.push_back("updates lost");
  if (!flat) failures.push_back("memory or handles grew");
  for (const std::string& failure : failures)
    std::printf("soak FAILED: %s\n", failure.c_str());
  if (failures.empty()) std::printf("soak passed: every record accounted for\n");
  return failures.empty() ? 0 : 1;
}

// Ends the program at once on Windows, as the test programs do
// (tests/support/test_main.cc).
int Finish(int result) {
  // Streams are flushed first, since TerminateProcess ends the process without the usual flushing
  // at exit.
  std::fflush(nullptr);
#if defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
#endif
  return result;
}

}  // namespace

// When the same program is started as a worker, its child role runs and its result becomes the
// exit status.
int Main(int argc, char** argv) {
  int result = 0;
  if (RunChildRoleIfAsked(argc, argv, &result)) return Finish(result);
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: q9soak SECONDS [--workers N (1..30)] [--folder DIR] "
                 "[--q9dos PATH]\n");
    // Status 2 marks bad usage, kept apart from the 1 that RunSoak returns on a failed soak.
    return Finish(2);
  }
  return Finish(RunSoak(options));
}

}  // namespace q9dos

// Forwards to Main, which does all the work.
int main(int argc, char** argv) { return q9dos::Main(argc, argv); }
