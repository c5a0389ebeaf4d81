// Child processes on POSIX: a fork of the test program, which runs the role
// and ends with _exit, so that nothing of the test's own clean-up runs
// twice. The channel is a socket pair.
#if !defined(_WIN32)

#include <errno.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "tests/support/child_process.h"

namespace q9dos {

namespace {

// The test's ends of the channels to its children. A fork inherits them
// all; a new child closes its siblings' ends, so that a sibling still sees
// the end of its channel when the test closes it.
std::set<int>& ParentEnds() {
  static std::set<int> ends;
  return ends;
}

}  // namespace

bool ByteChannel::Send(char byte) {
  // MSG_NOSIGNAL: a child that has gone is an answer, not a SIGPIPE.
  return out_ >= 0 && send(static_cast<int>(out_), &byte, 1, MSG_NOSIGNAL) == 1;
}

int ByteChannel::Receive() {
  unsigned char byte = 0;
  ssize_t got = -1;
  do {
    got = in_ >= 0 ? recv(static_cast<int>(in_), &byte, 1, 0) : -1;
  } while (got < 0 && errno == EINTR);
  return got == 1 ? byte : -1;
}

bool ByteChannel::Ready() {
  char byte = 0;
  return in_ >= 0 && recv(static_cast<int>(in_), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
}

void ByteChannel::Close() {
  if (in_ >= 0) {
    ParentEnds().erase(static_cast<int>(in_));
    close(static_cast<int>(in_));
  }
  in_ = out_ = -1;
}

ChildProcess::ChildProcess(const ChildRole& role, const std::vector<std::string>& args) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
    ADD_FAILURE() << "no channel for child " << role.name();
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    for (int sibling : ParentEnds()) close(sibling);
    ParentEnds().clear();
    close(ends[0]);
    ByteChannel parent;
    parent.Adopt(ends[1], ends[1]);
    _exit(role.Run(args, parent));
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    ADD_FAILURE() << "could not fork child " << role.name();
    return;
  }
  ParentEnds().insert(ends[0]);
  channel_.Adopt(ends[0], ends[0]);
  process_ = pid;
}

int ChildProcess::Join() {
  channel_.Close();
  if (process_ == -1) return result_;
  const pid_t pid = static_cast<pid_t>(process_);
  process_ = -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result_;
}

void ChildProcess::Kill() {
  if (process_ != -1) kill(static_cast<pid_t>(process_), SIGKILL);
}

bool RunChildRoleIfAsked(int, char**, int*) { return false; }

}  // namespace q9dos

#endif  // !defined(_WIN32)
