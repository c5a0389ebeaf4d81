// Per-thread objects through pthread keys: the key's destructor deletes the
// thread's object when the thread ends.
#include <pthread.h>

#include "runtime/platform/thread_slot.h"

namespace q9dos {

namespace {

void DeleteOwned(void* owned) { delete static_cast<ThreadOwned*>(owned); }

pthread_key_t KeyOf(uintptr_t key) { return static_cast<pthread_key_t>(key); }

}  // namespace

ThreadSlot::ThreadSlot() {
  pthread_key_t key;
  ready_ = pthread_key_create(&key, DeleteOwned) == 0;
  if (ready_) key_ = static_cast<uintptr_t>(key);
}

ThreadOwned* ThreadSlot::Get() const {
  return ready_ ? static_cast<ThreadOwned*>(pthread_getspecific(KeyOf(key_))) : nullptr;
}

bool ThreadSlot::Set(ThreadOwned* owned) {
  return ready_ && pthread_setspecific(KeyOf(key_), owned) == 0;
}

}  // namespace q9dos
