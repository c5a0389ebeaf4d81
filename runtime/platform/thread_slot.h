// runtime/platform: what every runtime subsystem needs from the operating
// system beyond its own calls, one implementation per platform in posix/ and
// win32/. May use host/ only.
//
// A pointer per thread to an object the thread owns, deleted when the
// thread ends. Per-thread state that holds memory is kept this way rather
// than in a C++ thread_local object with a destructor: MinGW's emulated
// thread-local storage can free such an object's storage before its
// destructor runs when a thread ends, which corrupts the heap (a Windows
// program then hangs at exit). One implementation per platform: pthread keys
// (runtime/platform/posix/posix_thread_slot.cc) and fiber-local storage
// (runtime/platform/win32/win32_thread_slot.cc).
#ifndef Q9_RUNTIME_PLATFORM_THREAD_SLOT_H_
#define Q9_RUNTIME_PLATFORM_THREAD_SLOT_H_

#include <cstdint>

namespace q9dos {

class ThreadOwned {
 public:
  virtual ~ThreadOwned() = default;
};

// Make one per use, for the life of the process (a function-local static):
// the platform's key is never given back.
class ThreadSlot {
 public:
  ThreadSlot();

  // The calling thread's object; null before Set (or when the platform had
  // no key to give).
  ThreadOwned* Get() const;
  // Gives `owned` to the calling thread, to be deleted when it ends. Returns
  // false when the platform refused; the caller still owns `owned` then.
  bool Set(ThreadOwned* owned);

 private:
  uintptr_t key_ = 0;
  bool ready_ = false;
};

}  // namespace q9dos

#endif  // Q9_RUNTIME_PLATFORM_THREAD_SLOT_H_
