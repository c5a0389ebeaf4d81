// One process of the soak: appenders, an updater and a reader, each a
// thread with a declaration of its own on the shared file (mode 0x42), for
// a given time. It runs as a child role (tests/support/child_process.h) and
// reports its counts to the soak over the channel.
#ifndef Q9_TESTS_SOAK_SOAK_WORKER_H_
#define Q9_TESTS_SOAK_SOAK_WORKER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace q9dos {

// Appender threads in each worker process.
constexpr int kAppendersPerWorker = 2;

struct WorkerReport {
  std::vector<int> appended;  // per appender: records 0..n-1 were added
  int64_t updates = 0;        // in-place updates made under OP_LOCK
  int64_t records_read = 0;   // records read by the forward and backward scans
  int64_t scans = 0;
  // Reads that met a record that a write was changing at that moment; read
  // again under OP_LOCK, each was whole.
  int64_t in_flight = 0;
  // Peak memory and handles in the first and the second half of the run
  // (after a warm-up), and the samples taken in each.
  uint64_t memory_early_kb = 0, memory_late_kb = 0;
  int handles_early = 0, handles_late = 0;
  int samples_early = 0, samples_late = 0;
  std::string failure;  // the first thing that went wrong, or ""

  std::string Encode() const;
  static WorkerReport Decode(const std::string& line);
};

// args: the file, the worker's number, seconds to run.
extern const ChildRole kSoakWorker;

}  // namespace q9dos

#endif  // Q9_TESTS_SOAK_SOAK_WORKER_H_
