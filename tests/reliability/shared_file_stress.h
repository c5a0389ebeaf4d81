// Real processes and threads working on one real file at once through DOS,
// each with a declaration of its own in shared mode 0x42. Appenders add
// numbered records with OP_ADD; lock holders increment a counter record at
// position 1 under OP_LOCK; openers keep opening and closing the file until
// the appenders are done. Each process is a child role
// (tests/support/child_process.h), so the same plans run on POSIX and on
// Windows.
#ifndef Q9_TESTS_RELIABILITY_SHARED_FILE_STRESS_H_
#define Q9_TESTS_RELIABILITY_SHARED_FILE_STRESS_H_

#include <cstdint>
#include <string>

#include "tests/reliability/stress_records.h"

namespace q9dos {

struct StressPlan {
  const char* name = "";
  uint32_t record_len = 32;
  int appender_processes = 8;
  int appenders_per_process = 1;  // threads, each with its own declaration
  int records_each = 5000;        // per appender
  // Each appender process also opens and closes the file from one more
  // thread, and this many processes do nothing else.
  bool opener_threads = false;
  int opener_processes = 0;
  // Processes that increment the counter, and how often each does.
  int lock_holders = 0;
  int increments_each = 0;
  // The appender processes run on a broken host whose locks belong to the
  // process (tests/reliability/process_owned_locks.h).
  bool process_owned_locks = false;
};

struct StressReport {
  std::string failure;  // the first worker that did not end well, or ""
  RecordTally tally;    // the appended records (behind the counter if any)
  int counter = -1;     // the counter at the end; -1 without lock holders
  int open_close_cycles = 0;
};

// Runs `plan` on a fresh file under the platform's file services.
StressReport RunStress(const StressPlan& plan);

}  // namespace q9dos

#endif  // Q9_TESTS_RELIABILITY_SHARED_FILE_STRESS_H_
