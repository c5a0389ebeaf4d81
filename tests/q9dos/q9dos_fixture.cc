#include "tests/q9dos/q9dos_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace q9dos {

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
// The folder of this test program, where q9dos.exe is built beside it: a
// path Windows and its command interpreter understand, which the build
// tree's path under wine is not.
fs::path ProgramFolder() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path();
}

int ExitStatus(int raw) { return raw; }
#else
fs::path ProgramFolder() { return Q9_BINARY_DIR; }

int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }
#endif

const std::string kBinary = (ProgramFolder() / kProgramName).string();

}  // namespace

std::string BuiltFile(const std::string& name) {
  return (ProgramFolder() / name).string();
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

void Q9dos::SetUp() {
#if defined(_WIN32)
  static std::atomic<int> made{0};
  dir_ =
      fs::temp_directory_path() / ("q9dos-cli-" + std::to_string(GetCurrentProcessId()) +
                                   "-" + std::to_string(made++));
  fs::remove_all(dir_);
  ASSERT_TRUE(fs::create_directory(dir_)) << dir_;
#else
  char pattern[] = "/tmp/q9dos-cli-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
#endif
  WriteAll(dir_ / "item.layout", kLayout);
  WriteAll(dir_ / "items.csv", kCsv);
}

void Q9dos::TearDown() { fs::remove_all(dir_); }

Outcome Q9dos::Run(const std::string& args, const std::string& input) {
  const fs::path in = dir_ / "stdin.txt", out = dir_ / "stdout.txt",
                 err = dir_ / "stderr.txt";
  WriteAll(in, input);
#if defined(_WIN32)
  // cmd.exe takes the whole line in a pair of quotes of its own.
  std::string command = "\"cd /d \"" + dir_.string() + "\" && \"" + kBinary + "\" " +
                        args + " <stdin.txt >stdout.txt 2>stderr.txt\"";
#else
  std::string command = "cd '" + dir_.string() + "' && '" + kBinary + "' " + args +
                        " <stdin.txt >stdout.txt 2>stderr.txt";
#endif
  const int raw = std::system(command.c_str());
  std::string err_text = ReadAll(err);
#if defined(_WIN32)
  // Standard error is a text stream on Windows (standard output is binary,
  // so that CSV keeps its own line ends): compare its lines as on POSIX.
  for (size_t at; (at = err_text.find("\r\n")) != std::string::npos;)
    err_text.erase(at, 1);
#endif
  return {ExitStatus(raw), ReadAll(out), err_text};
}

#if !defined(_WIN32)
Outcome Q9dos::RunOnTerminal(const std::vector<std::string>& args) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words{kBinary};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string dir = dir_.string();

  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return {-1, "", std::string("forkpty: ") + strerror(errno)};
  if (pid == 0) {
    if (chdir(dir.c_str()) == 0) execv(argv[0], argv.data());
    _exit(127);
  }
  // Reading ends with EIO once the child's side of the terminal is closed.
  std::string screen;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n > 0) {
      screen.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(terminal);
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid) return {-1, screen, "waitpid failed"};
  return {ExitStatus(raw), screen, ""};
}
#endif

void Q9dos::MakeItems() {
  Outcome o = Run("import items.dat --layout item.layout --from items.csv --create");
  ASSERT_EQ(o.status, 0) << o.err;
}

}  // namespace q9dos
