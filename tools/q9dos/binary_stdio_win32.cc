// The C runtime opens standard input and output in text mode, which turns
// "\n" into "\r\n" on the way out and drops "\r" and stops at Ctrl-Z on the
// way in.
#if defined(_WIN32)

#include "tools/q9dos/binary_stdio.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace q9dos {

void SetBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace q9dos

#endif  // defined(_WIN32)
