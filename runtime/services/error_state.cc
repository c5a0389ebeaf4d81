#include "runtime/services/error_state.h"

namespace {
thread_local int32_t t_error = 0;
thread_local FileDecl* t_error_file = nullptr;
}  // namespace

int32_t HostError() { return t_error; }
FileDecl* HostErrorFile() { return t_error_file; }

extern "C" {

void Qor$seterror(int32_t error) { t_error = error; }
void Qor$SetErrorFile(FileDecl* file) { t_error_file = file; }

void Qor$clearerror() {
  t_error = 0;
  t_error_file = nullptr;
}

}  // extern "C"
