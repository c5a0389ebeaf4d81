// Running a piece of a test in a forked child process (POSIX only: Windows
// has no fork).
#ifndef Q9_TESTS_SUPPORT_CHILD_PROCESS_H_
#define Q9_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <functional>

#ifndef _WIN32
#include <sys/types.h>
#endif

// Runs `body` in a forked child and returns what it returned, or -1 when the
// child could not be started or reported nothing.
int InChild(const std::function<int()>& body);

#ifndef _WIN32
// Starts `body` in a forked child whose exit status is body's result (0 to
// 255); returns the child's id, or -1 when it could not be started.
pid_t StartChild(const std::function<int()>& body);

// Waits for a child of StartChild: its exit status, or -1 when it did not
// exit normally.
int JoinChild(pid_t pid);
#endif

#endif  // Q9_TESTS_SUPPORT_CHILD_PROCESS_H_
