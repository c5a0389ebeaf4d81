#include "runtime/files/win32/win32_handles.h"

namespace q9dos {

HandleTable<Win32OpenFile>& Win32Handles() {
  // Never destroyed: handles still open at exit are the system's to close.
  static auto* table = new HandleTable<Win32OpenFile>();
  return *table;
}

}  // namespace q9dos
