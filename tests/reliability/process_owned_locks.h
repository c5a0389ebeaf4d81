// A deliberately broken host for the stress tests: the platform's file
// services, except that the file lock belongs to the process rather than to
// the open. The first declaration of a process to lock a file takes the
// real lock, through an open of the wrapper's own; every other declaration
// of that process is then granted the lock too, as a classic POSIX record
// lock would be. Other processes are still kept out, but two declarations
// in one process never exclude each other.
//
// The real lock is taken far beyond the region asked for: on Windows a
// byte-range lock also bars the other opens of the file (the declarations'
// own) from writing there, and the control must lose records by the race,
// not fail because the first record cannot be written.
#ifndef Q9_TESTS_RELIABILITY_PROCESS_OWNED_LOCKS_H_
#define Q9_TESTS_RELIABILITY_PROCESS_OWNED_LOCKS_H_

#include "runtime/files/file_services_table.h"

namespace q9dos {

class ProcessOwnedLocks {
 public:
  ProcessOwnedLocks();
  const FileServices* table() const { return &table_; }

 private:
  FileServices table_;
};

}  // namespace q9dos

#endif  // Q9_TESTS_RELIABILITY_PROCESS_OWNED_LOCKS_H_
