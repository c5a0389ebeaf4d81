// Child processes on Windows, which has no fork: the test program started
// again as
//   PROGRAM --child-role NAME IN OUT ARG...
// where IN and OUT are the child's inherited ends of two anonymous pipes.
// Its main sees the flag and runs only the role (RunChildRoleIfAsked).
#if defined(_WIN32)

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/child_process.h"

namespace q9dos {

namespace {

constexpr char kRoleFlag[] = "--child-role";
// The exit code of a killed child: outside what a role returns, so Join
// reports it as -1, as it does a crash's exception code.
constexpr UINT kKilledExitCode = 0x10000;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

// `arg` quoted so that the C runtime splits the command line back into the
// same argument: backslashes are doubled only before a quote.
std::string Quoted(const std::string& arg) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  return out + '"';
}

// A pipe of which a child inherits the reading end (`child_reads`) or the
// writing end; the other end stays with this process only.
bool MakePipe(HANDLE* read, HANDLE* write, bool child_reads) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  if (!CreatePipe(read, write, &inheritable, 0)) return false;
  SetHandleInformation(child_reads ? *write : *read, HANDLE_FLAG_INHERIT, 0);
  return true;
}

}  // namespace

bool ByteChannel::Send(char byte) {
  DWORD put = 0;
  return out_ != -1 && WriteFile(AsHandle(out_), &byte, 1, &put, nullptr) && put == 1;
}

int ByteChannel::Receive() {
  unsigned char byte = 0;
  DWORD got = 0;
  if (in_ == -1 || !ReadFile(AsHandle(in_), &byte, 1, &got, nullptr) || got != 1)
    return -1;
  return byte;
}

bool ByteChannel::Ready() {
  DWORD waiting = 0;
  return in_ != -1 &&
         PeekNamedPipe(AsHandle(in_), nullptr, 0, nullptr, &waiting, nullptr) &&
         waiting > 0;
}

void ByteChannel::Close() {
  if (in_ != -1) CloseHandle(AsHandle(in_));
  if (out_ != -1 && out_ != in_) CloseHandle(AsHandle(out_));
  in_ = out_ = -1;
}

ChildProcess::ChildProcess(const ChildRole& role, const std::vector<std::string>& args) {
  HANDLE child_in = nullptr, to_child = nullptr;
  HANDLE from_child = nullptr, child_out = nullptr;
  if (!MakePipe(&child_in, &to_child, /*child_reads=*/true)) {
    ADD_FAILURE() << "no channel for child " << role.name();
    return;
  }
  if (!MakePipe(&from_child, &child_out, /*child_reads=*/false)) {
    CloseHandle(child_in);
    CloseHandle(to_child);
    ADD_FAILURE() << "no channel for child " << role.name();
    return;
  }
  channel_.Adopt(FromHandle(from_child), FromHandle(to_child));

  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string command = Quoted(program) + " " + kRoleFlag + " " + Quoted(role.name()) +
                        " " + std::to_string(FromHandle(child_in)) + " " +
                        std::to_string(FromHandle(child_out));
  for (const std::string& arg : args) command += " " + Quoted(arg);

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  const BOOL ok =
      CreateProcessA(program, command.data(), nullptr, nullptr,
                     /*bInheritHandles=*/TRUE, 0, nullptr, nullptr, &startup, &started);
  const DWORD error = GetLastError();
  CloseHandle(child_in);
  CloseHandle(child_out);
  if (!ok) {
    channel_.Close();
    ADD_FAILURE() << "could not start child " << role.name() << ": error " << error;
    return;
  }
  CloseHandle(started.hThread);
  process_ = FromHandle(started.hProcess);
}

int ChildProcess::Join() {
  channel_.Close();
  if (process_ == -1) return result_;
  const HANDLE process = AsHandle(process_);
  process_ = -1;
  DWORD code = kKilledExitCode;
  WaitForSingleObject(process, INFINITE);
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  result_ = code <= 255 ? static_cast<int>(code) : -1;
  return result_;
}

void ChildProcess::Kill() {
  if (process_ != -1) TerminateProcess(AsHandle(process_), kKilledExitCode);
}

bool RunChildRoleIfAsked(int argc, char** argv, int* result) {
  if (argc < 5 || std::strcmp(argv[1], kRoleFlag) != 0) return false;
  const ChildRole* role = ChildRole::Find(argv[2]);
  ByteChannel parent;
  parent.Adopt(static_cast<intptr_t>(std::strtoll(argv[3], nullptr, 10)),
               static_cast<intptr_t>(std::strtoll(argv[4], nullptr, 10)));
  if (role == nullptr) {
    std::fprintf(stderr, "no child role is called %s\n", argv[2]);
    *result = 255;
    return true;
  }
  *result = role->Run(std::vector<std::string>(argv + 5, argv + argc), parent);
  return true;
}

}  // namespace q9dos

#endif  // defined(_WIN32)
