// The POSIX services' opens. A host handle stands for one open: its
// descriptor, the file's identity, what the open may do, the current
// position (kept here, so that a seek costs no system call and reads and
// writes go to explicit offsets) and the ranges it has locked.
#ifndef Q9_RUNTIME_FILES_POSIX_POSIX_HANDLES_H_
#define Q9_RUNTIME_FILES_POSIX_POSIX_HANDLES_H_

#include <cstdint>
#include <string>

#include "runtime/files/handle_table.h"
#include "runtime/files/open_mode.h"

namespace q9dos {

struct PosixOpenFile {
  int fd = -1;
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string path;
  OpenIntent intent;
  uint64_t position = 0;
  LockedRanges locked;
};

HandleTable<PosixOpenFile>& PosixHandles();

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_POSIX_POSIX_HANDLES_H_
