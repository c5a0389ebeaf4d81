// A file's changes taken from the in-memory services' call log, so that the
// file can be rebuilt as it stood after any of them: what a power cut may
// leave of a file is its image at the last successful commit plus some
// prefix of the changes made after it.
#ifndef Q9_TESTS_RELIABILITY_FILE_HISTORY_H_
#define Q9_TESTS_RELIABILITY_FILE_HISTORY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/testing/memory_files.h"

namespace q9dos {

struct FileChange {
  enum Kind { kWrite, kCut, kEmpty } kind;  // kEmpty: created or removed
  uint64_t at = 0;                          // the write's offset, the cut's new length
  std::string data;                         // the bytes written
};

class FileHistory {
 public:
  // The changes that `calls` made to the file called `name`, and its
  // successful commits.
  FileHistory(const std::string& name, const std::vector<MemoryCall>& calls);

  const std::vector<FileChange>& changes() const { return changes_; }
  // How many changes came before the last successful commit (0 without one).
  size_t committed() const { return committed_; }

  // `bytes` after the first `count` changes and the first `part` bytes of
  // the next write (a write torn by the power cut).
  std::string Replay(std::string bytes, size_t count, size_t part = 0) const;

 private:
  std::vector<FileChange> changes_;
  size_t committed_ = 0;
};

}  // namespace q9dos

#endif  // Q9_TESTS_RELIABILITY_FILE_HISTORY_H_
