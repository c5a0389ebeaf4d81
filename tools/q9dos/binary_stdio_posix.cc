// POSIX streams carry bytes unchanged already.
#if !defined(_WIN32)

#include "tools/q9dos/binary_stdio.h"

namespace q9dos {

void SetBinaryStdio() {}

}  // namespace q9dos

#endif  // !defined(_WIN32)
