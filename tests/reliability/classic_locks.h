// A deliberately broken host for the stress tests: the platform's file
// services, but the file lock is a classic fcntl lock on a descriptor of the
// wrapper's own. Such a lock belongs to the process, which is always granted
// it again, so two declarations in one process never exclude each other
// (POSIX only).
#ifndef Q9_TESTS_RELIABILITY_CLASSIC_LOCKS_H_
#define Q9_TESTS_RELIABILITY_CLASSIC_LOCKS_H_

#ifndef _WIN32

#include "runtime/files/file_services_table.h"

class ClassicLocks {
 public:
  ClassicLocks();
  const FileServices* table() const { return &table_; }

 private:
  FileServices table_;
};

#endif  // _WIN32

#endif  // Q9_TESTS_RELIABILITY_CLASSIC_LOCKS_H_
