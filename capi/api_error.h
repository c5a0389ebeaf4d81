// The calling thread's last failure, and the guard every entry point runs
// its body in: no exception crosses into C, each becomes a host error
// number and a sentence.
#ifndef Q9_CAPI_API_ERROR_H_
#define Q9_CAPI_API_ERROR_H_

#include <string>

#include "host/host_errors.h"
#include "layout/base/record_error.h"

namespace q9dos {

// Records the exception being handled as the thread's last failure and
// returns its host error number. Call it only inside a catch block.
int RecordCurrentFailure();

// Runs `body`, which returns 0 or Q9DOS_END; a thrown failure becomes the
// last error and its number is returned.
template <typename Body>
int Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return RecordCurrentFailure();
  }
}

// Throws RecordError(87) naming `what` when `pointer` is null.
inline void RequireNonNull(const void* pointer, const char* what) {
  if (pointer == nullptr)
    throw RecordError(kErrInvalidParameter, std::string(what) + " is null");
}

}  // namespace q9dos

#endif  // Q9_CAPI_API_ERROR_H_
