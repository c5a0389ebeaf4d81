// Running a piece of a test in a forked child process (POSIX only: Windows
// has no fork).
#ifndef Q9_TESTS_SUPPORT_CHILD_PROCESS_H_
#define Q9_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <functional>

// Runs `body` in a forked child and returns what it returned, or -1 when the
// child could not be started or reported nothing.
int InChild(const std::function<int()>& body);

#endif  // Q9_TESTS_SUPPORT_CHILD_PROCESS_H_
