#include "runtime/files/posix/posix_handles.h"

namespace q9dos {

HandleTable<PosixOpenFile>& PosixHandles() {
  // Never destroyed: descriptors still open at exit are the system's to close.
  static auto* table = new HandleTable<PosixOpenFile>();
  return *table;
}

}  // namespace q9dos
