// The main of every test program: runs the tests or, in a process started to
// run a child role (tests/support/child_process.h), only that role.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/child_process.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace q9dos {

namespace {

// Ends the program with `result`. On Windows the process ends at once,
// without the libraries' detach handlers: under 32-bit wine on qemu, a
// thread that ended during the tests can leave a lock of the C++ runtime
// in q9runx.dll taken (wine meets an unexpected fault while that thread
// runs its end-of-thread handlers), and the detach handler of the library
// then waits for it for ever, after every test has passed.
int Finish(int result) {
#if defined(_WIN32)
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
#endif
  return result;
}

}  // namespace

int Main(int argc, char** argv) {
  int result = 0;
  if (RunChildRoleIfAsked(argc, argv, &result)) return Finish(result);
  testing::InitGoogleTest(&argc, argv);
  return Finish(RUN_ALL_TESTS());
}

}  // namespace q9dos

int main(int argc, char** argv) { return q9dos::Main(argc, argv); }
