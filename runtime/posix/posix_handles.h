// The POSIX services' handle table. A host handle is a 32-bit number (never
// 0) standing for one open: its descriptor, the file's identity, what the
// open may do, the current position (kept here, so that a seek costs no
// system call and reads and writes go to explicit offsets) and the ranges
// it has locked. One handle is used by one thread at a time; the table
// itself may be used from many.
#ifndef Q9_RUNTIME_POSIX_POSIX_HANDLES_H_
#define Q9_RUNTIME_POSIX_POSIX_HANDLES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/open_mode.h"

struct PosixOpenFile {
  int fd = -1;
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string path;
  OpenIntent intent;
  uint64_t position = 0;
  struct Range {
    uint64_t offset, length;
  };
  std::vector<Range> locked;
};

// Adds an open and returns its new handle.
uint32_t AddPosixHandle(std::unique_ptr<PosixOpenFile> open);
// The open behind `handle`, or null.
std::shared_ptr<PosixOpenFile> FindPosixHandle(uint32_t handle);
// Removes `handle` from the table and returns its open, or null.
std::shared_ptr<PosixOpenFile> TakePosixHandle(uint32_t handle);

#endif  // Q9_RUNTIME_POSIX_POSIX_HANDLES_H_
