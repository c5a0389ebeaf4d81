// The Win32 services' opens: a HANDLE (64 bits wide on 64-bit Windows) behind
// a 32-bit host handle, with what the open may do, the current position
// (kept here; reads and writes name their offset, so a seek costs no system
// call) and the ranges it has locked.
#ifndef Q9_RUNTIME_FILES_WIN32_WIN32_HANDLES_H_
#define Q9_RUNTIME_FILES_WIN32_WIN32_HANDLES_H_

#include <windows.h>

#include <cstdint>
#include <string>

#include "runtime/files/handle_table.h"
#include "runtime/files/open_mode.h"

namespace q9dos {

struct Win32OpenFile {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string path;
  OpenIntent intent;
  uint64_t position = 0;
  LockedRanges locked;
};

HandleTable<Win32OpenFile>& Win32Handles();

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_WIN32_WIN32_HANDLES_H_
