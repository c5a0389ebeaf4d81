// runtime/testing: file services for tests, kept out of the shipped runtime
// library: the in-memory services and the call counter. They put their
// tables in force through runtime/files. May use host/ and runtime/files.
//
// Counts the calls of the __Os* file services by service, without changing
// what they do: while a counter lives, a counting table is in force that
// counts each call and passes it on unchanged to the table that was in force
// when the first live counter was made (the platform's, the in-memory one,
// ...).
//
//   FileServiceCounter counter;                // counting from here on
//   ... driver calls ...
//   uint64_t reads = counter.Count(FileService::kRead);
//   uint64_t all = counter.Total();
//
// Counters nest: a counter made while another lives counts the same calls
// from its own start on, and the outer one keeps counting them too. They
// must end in the reverse order of their making. A table put in force while
// a counter lives (SetFileServices) takes over from the counting one until
// it is taken away again. Making and ending a counter
// swaps the table in force, so it is not thread-safe (as SetFileServices);
// counting itself is, and costs one relaxed atomic add per call.
#ifndef Q9_RUNTIME_TESTING_FILE_SERVICE_COUNTER_H_
#define Q9_RUNTIME_TESTING_FILE_SERVICE_COUNTER_H_

#include <atomic>
#include <cstdint>

#include "runtime/files/file_services_table.h"

namespace q9dos {

class FileServiceCounter {
 public:
  FileServiceCounter();
  ~FileServiceCounter();
  FileServiceCounter(const FileServiceCounter&) = delete;
  FileServiceCounter& operator=(const FileServiceCounter&) = delete;

  // Calls of `service` since this counter was made or last reset.
  uint64_t Count(FileService service) const;
  // Calls of every service.
  uint64_t Total() const;
  void Reset();

  // Adds one call of `service` to this counter and every counter around it.
  void CountCall(FileService service);

 private:
  std::atomic<uint64_t> counts_[kFileServiceCount];
  FileServiceCounter* outer_;
  const FileServices* counted_;  // the table calls are passed on to
};

}  // namespace q9dos

#endif  // Q9_RUNTIME_TESTING_FILE_SERVICE_COUNTER_H_
