/*
 * Keeps each thread's most recent file-service failure and hands out copies of it.
 */
#include "runtime/files/os_failure.h"

#include <cstdio>

namespace q9dos {

namespace {
thread_local OsFailure t_last;
}  // namespace

int RecordOsFailure(const char* call, const std::string& path, int os_error,
                    int host_error, int line) {
  // snprintf cuts an overlong call name or path to the field's size and still ends the field with
  // a NUL.
  std::snprintf(t_last.call, sizeof t_last.call, "%s", call);
  std::snprintf(t_last.path, sizeof t_last.path, "%s", path.c_str());
  t_last.os_error = os_error;
  t_last.host_error = host_error;
  t_last.line = line;
  return host_error;
}

// Returns a copy, so a later failure does not change a record already taken.
OsFailure LastOsFailure() { return t_last; }

}  // namespace q9dos
