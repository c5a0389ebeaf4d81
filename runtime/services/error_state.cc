#include "runtime/services/error_state.h"

#include "runtime/platform/hot_thread_local.h"

namespace q9dos {

namespace {

struct ErrorState {
  int32_t error;
  FileDecl* file;
};
// Read and cleared around every call of a driver.
Q9_HOT_THREAD_LOCAL thread_local ErrorState t_state = {0, nullptr};

}  // namespace

int32_t HostError() { return t_state.error; }
FileDecl* HostErrorFile() { return t_state.file; }

extern "C" {

void Qor$seterror(int32_t error) { t_state.error = error; }
void Qor$SetErrorFile(FileDecl* file) { t_state.file = file; }

void Qor$clearerror() {
  // Mostly nothing is set: then the thread's state is only read.
  ErrorState& state = t_state;
  if (state.error != 0 || state.file != nullptr) state = {0, nullptr};
}

}  // extern "C"

}  // namespace q9dos
