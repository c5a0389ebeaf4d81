// Running a piece of a test in a forked child process, for POSIX-only tests
// whose child shares the test's memory (a lambda's captures): dropping
// privileges, many appenders over one file. Tests that must also run on
// Windows use child roles (tests/support/child_process.h).
#ifndef Q9_TESTS_SUPPORT_FORK_CHILD_H_
#define Q9_TESTS_SUPPORT_FORK_CHILD_H_

#ifndef _WIN32
#include <sys/types.h>

#include <functional>

// Runs `body` in a forked child and returns what it returned, or -1 when the
// child could not be started or reported nothing.
int InChild(const std::function<int()>& body);

// Starts `body` in a forked child whose exit status is body's result (0 to
// 255); returns the child's id, or -1 when it could not be started.
pid_t StartChild(const std::function<int()>& body);

// Waits for a child of StartChild: its exit status, or -1 when it did not
// exit normally.
int JoinChild(pid_t pid);
#endif  // _WIN32

#endif  // Q9_TESTS_SUPPORT_FORK_CHILD_H_
