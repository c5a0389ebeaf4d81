// Running a piece of a test in a forked child process, for POSIX-only tests
// whose child shares the test's memory (a lambda's captures): dropping
// privileges. Tests that must also run on Windows use child roles
// (tests/support/child_process.h).
#ifndef Q9_TESTS_SUPPORT_FORK_CHILD_H_
#define Q9_TESTS_SUPPORT_FORK_CHILD_H_

#ifndef _WIN32
#include <sys/types.h>

#include <functional>

namespace q9dos {

// Runs `body` in a forked child and returns what it returned, or -1 when the
// child could not be started or reported nothing.
int InChild(const std::function<int()>& body);

}  // namespace q9dos

#endif  // _WIN32

#endif  // Q9_TESTS_SUPPORT_FORK_CHILD_H_
