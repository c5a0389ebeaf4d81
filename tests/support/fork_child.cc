/*
 * Runs a function in a forked child and carries its int result back through a pipe. The child ends
 * with _exit, and the parent reaps it with waitpid.
 */
#ifndef _WIN32

#include "tests/support/fork_child.h"

#include <sys/wait.h>
#include <unistd.h>

namespace q9dos {

int InChild(const std::function<int()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int result = body();
    (void)!write(fds[1], &result, sizeof result);
    _exit(0);
  }
  close(fds[1]);
  int result = -1;
  // A child that died before writing leaves the read short, so the result falls back to -1.
  if (read(fds[0], &result, sizeof result) != sizeof result) result = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return result;
}

}  // namespace q9dos

#endif  // _WIN32
