// Parts of a test that run in another process, so that locks and sharing
// meet a second real process. Such a part is a child role: a function
// registered under a name at namespace scope, which takes string arguments
// and talks to the test over a byte channel.
//
// On POSIX a child is a fork of the test program that runs the role. Windows
// has no fork: there the test program is started again with the role's name
// and arguments, and its main runs only that role (tests/support/test_main.cc).
// Either way a role takes all it needs from its arguments, and reports
// through its result and the channel: gtest assertions in a child are lost.
//
//   int HoldLock(const std::vector<std::string>& args, ByteChannel& parent) {
//     ...lock args[0]...
//     parent.Send('L');
//     return parent.Receive() == 'u' ? 0 : 1;
//   }
//   const ChildRole kHoldLock("HoldLock", HoldLock);
//
//   ChildProcess child(kHoldLock, {path});
//   ASSERT_EQ(child.channel().Receive(), 'L');
//   child.channel().Send('u');
//   EXPECT_EQ(child.Join(), 0);
#ifndef Q9_TESTS_SUPPORT_CHILD_PROCESS_H_
#define Q9_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace q9dos {

// One end of a two-way byte stream between a test and its child.
class ByteChannel {
 public:
  ByteChannel() = default;
  ~ByteChannel() { Close(); }
  ByteChannel(const ByteChannel&) = delete;
  ByteChannel& operator=(const ByteChannel&) = delete;

  // Sends one byte; false when the other end has gone.
  bool Send(char byte);
  // Waits for a byte: its value (0 to 255), or -1 once the other end has
  // gone and nothing is left to read.
  int Receive();
  // Sends `byte` and waits for the answer, as Receive.
  int Ask(char byte) { return Send(byte) ? Receive() : -1; }
  // Whether a byte has arrived, without waiting for one.
  bool Ready();
  // Closes this end; the other end then receives -1.
  void Close();

  // The platform's handles of this end: a socket on POSIX (both the same),
  // two pipe handles on Windows.
  void Adopt(intptr_t in, intptr_t out) {
    Close();
    in_ = in;
    out_ = out;
  }

 private:
  intptr_t in_ = -1;
  intptr_t out_ = -1;
};

using ChildBody = int (*)(const std::vector<std::string>& args, ByteChannel& parent);

// A role that a child process can run. The result of the body is the
// child's exit status: keep it within 0 to 255 (any other value is reported
// as 255).
class ChildRole {
 public:
  // Registers `body` under `name`, which must be unique in the program.
  ChildRole(const char* name, ChildBody body);
  ChildRole(const ChildRole&) = delete;
  ChildRole& operator=(const ChildRole&) = delete;

  const char* name() const { return name_; }
  // Runs the body and returns its result within 0 to 255.
  int Run(const std::vector<std::string>& args, ByteChannel& parent) const;

  // The role registered under `name`, or nullptr.
  static const ChildRole* Find(const std::string& name);

 private:
  const char* name_;
  ChildBody body_;
};

// A child process running one role, started by the constructor.
class ChildProcess {
 public:
  ChildProcess(const ChildRole& role, const std::vector<std::string>& args = {});
  // A child that is still running is killed.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The test's end of the channel to the child.
  ByteChannel& channel() { return channel_; }
  // Closes the test's end of the channel (a child waiting for a byte
  // receives -1), waits for the child to end and returns the role's result,
  // or -1 when the child was killed, crashed or never started.
  int Join();
  // Ends the child at once, as if it crashed: none of its own clean-up runs.
  void Kill();

 private:
  ByteChannel channel_;
  intptr_t process_ = -1;  // a process id on POSIX, a handle on Windows
  bool killed_ = false;
  int result_ = -1;
};

// Runs `role` in a child process and returns its result, as Join.
int RunInChild(const ChildRole& role, const std::vector<std::string>& args = {});

// For the test programs' main: whether this process was started to run a
// child role (Windows only; a POSIX child never comes back to main). If so,
// runs the role and stores its result.
bool RunChildRoleIfAsked(int argc, char** argv, int* result);

}  // namespace q9dos

#endif  // Q9_TESTS_SUPPORT_CHILD_PROCESS_H_
