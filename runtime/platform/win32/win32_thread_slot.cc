// Per-thread objects through fiber-local storage: the slot's callback
// deletes the thread's object when the thread ends.
#include <windows.h>

#include "runtime/platform/thread_slot.h"

namespace q9dos {

namespace {

VOID WINAPI DeleteOwned(PVOID owned) { delete static_cast<ThreadOwned*>(owned); }

}  // namespace

ThreadSlot::ThreadSlot() {
  // Windows calls the slot's callback as each thread ends, to the end of the
  // process, so the module that holds it stays loaded that long: pinned,
  // for a program that loads and frees it again (SQLite unloads
  // dosfile.dll, and q9runx.dll with it, when its database closes).
  HMODULE self = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
      reinterpret_cast<LPCWSTR>(&DeleteOwned), &self);
  const DWORD index = FlsAlloc(DeleteOwned);
  ready_ = index != FLS_OUT_OF_INDEXES;
  if (ready_) key_ = index;
}

ThreadOwned* ThreadSlot::Get() const {
  return ready_ ? static_cast<ThreadOwned*>(FlsGetValue(static_cast<DWORD>(key_)))
                : nullptr;
}

bool ThreadSlot::Set(ThreadOwned* owned) {
  return ready_ && FlsSetValue(static_cast<DWORD>(key_), owned) != FALSE;
}

}  // namespace q9dos
