// In-memory file services for tests: files are byte arrays by name, with the
// semantics of the platform services (sharing modes and byte-range locks
// between handles included). Every call is logged with its arguments and
// result, and any call can be made to fail on demand.
//
//   MemoryFiles files;
//   files.Put("A.DAT", "0123456789");
//   ScopedFileServices use(files);           // __Os* now reach `files`
//   files.Fail({FileService::kWrite, /*countdown=*/2, /*persist=*/false,
//               kErrDiskFull});             // the 2nd write from now fails
//   ...
//   EXPECT_EQ(files.Count(FileService::kRead), 1);
#ifndef Q9_RUNTIME_TESTING_MEMORY_FILES_H_
#define Q9_RUNTIME_TESTING_MEMORY_FILES_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/files/file_services_table.h"

namespace q9dos {

// One logged call. Arguments that a service does not take are 0 or empty.
struct MemoryCall {
  FileService service;
  uint32_t handle = 0;
  std::string name;   // open, create, delete
  uint32_t a = 0;     // open mode, count, offset, attributes
  uint32_t b = 0;     // origin, lock length
  uint32_t done = 0;  // bytes read or written, handle opened, position
  int result = 0;
  // Writes and truncates: the handle's position before the call; writes:
  // the bytes they transferred. With them the log replays the file's
  // changes.
  uint64_t at = 0;
  std::string data;
};

// When and how calls fail. A plan matches calls of `service` (any service
// when unset) whose handle and name match when those are set, or calls for
// which `match` returns true. The `countdown`-th matching call fails (1 is
// the next one); with `persist`, every matching call from then on fails too.
struct FaultPlan {
  FaultPlan() = default;
  // The common plan in one line: {service, countdown, persist, error}.
  FaultPlan(std::optional<FileService> for_service, int at_call = 1,
            bool keep_failing = false, int with_error = 0)
      : service(for_service),
        countdown(at_call),
        persist(keep_failing),
        error(with_error) {}

  std::optional<FileService> service;
  int countdown = 1;
  bool persist = false;
  int error = 0;  // the error to report; 0 with short_count
  // For reads and writes: transfer at most this many bytes; with error 0 the
  // call succeeds with the short count, otherwise it transfers them and then
  // fails (a torn write).
  std::optional<uint32_t> short_count;
  std::optional<uint32_t> handle;
  std::optional<std::string> name;
  std::function<bool(const MemoryCall&)> match;
  int fired = 0;  // faults fired so far (set by MemoryFiles)
};

class MemoryFiles {
 public:
  MemoryFiles();
  ~MemoryFiles();
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;

  // The table whose calls reach this object.
  const FileServices* Services();

  // Files by name (names compare exactly).
  void Put(const std::string& name, const std::string& bytes);
  std::optional<std::string> Get(const std::string& name) const;
  bool Exists(const std::string& name) const;
  void Remove(const std::string& name);
  std::vector<std::string> Names() const;

  // The call log and counts.
  const std::vector<MemoryCall>& Calls() const;
  int Count(FileService service) const;
  void ClearLog();
  int OpenHandles() const;  // handles not yet closed
  int HeldLocks() const;    // byte ranges locked now

  // Faults. Plans are checked in the order they were added; the first that
  // fires decides the call.
  FaultPlan& Fail(FaultPlan plan);
  int FaultsFired() const;
  void ClearFaults();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Puts `files` in force for the scope and restores the previous table after.
class ScopedFileServices {
 public:
  explicit ScopedFileServices(MemoryFiles& files);
  explicit ScopedFileServices(const FileServices* services);
  ~ScopedFileServices();
  ScopedFileServices(const ScopedFileServices&) = delete;
  ScopedFileServices& operator=(const ScopedFileServices&) = delete;

 private:
  const FileServices* previous_;
};

}  // namespace q9dos

#endif  // Q9_RUNTIME_TESTING_MEMORY_FILES_H_
