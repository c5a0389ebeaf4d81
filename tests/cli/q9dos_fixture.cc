/*
 * Runs the q9dos binary for command-line tests, each test inside its own temporary directory that
 * SetUp creates and fills with the layout and CSV text and that TearDown deletes with everything
 * in it. Run goes through the shell, feeding the input from a file and capturing stdout and stderr
 * into files in that directory. RunOnTerminal instead forks the binary onto a pseudo-terminal and
 * collects everything it writes there as one text. MakeItems depends on the files SetUp wrote,
 * importing them into items.dat and failing the test if the import does not exit with 0.
 */
#include "tests/cli/q9dos_fixture.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kBinary = std::string(Q9_BINARY_DIR) + "/q9dos";

// Gives the child's exit code, or -1 when the raw wait status does not show a normal exit, such as
// a death by signal.
int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

}  // namespace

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
  // mkdtemp rewrites the six X's in place, so the pattern must be a writable array; a failed
  // ASSERT_NE returns from SetUp before dir_ is set.
  char pattern[] = "/tmp/q9dos-cli-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  WriteAll(dir_ / "item.layout", kLayout);
  WriteAll(dir_ / "items.csv", kCsv);
}

void Q9dos::TearDown() { fs::remove_all(dir_); }

Outcome Q9dos::Run(const std::string& args, const std::string& input) {
  const fs::path in = dir_ / "stdin.txt", out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
  WriteAll(in, input);
  // The directory and binary path are single-quoted, but args is pasted in bare, so the shell
  // splits it into words; the redirections are relative because of the cd.
  std::string command = "cd '" + dir_.string() + "' && '" + kBinary + "' " + args +
                        " <stdin.txt >stdout.txt 2>stderr.txt";
  const int raw = std::system(command.c_str());
  return {ExitStatus(raw), ReadAll(out), ReadAll(err)};
}

Outcome Q9dos::RunOnTerminal(const std::vector<std::string>& args) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words{kBinary};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers point into the strings held by words, which must stay alive and unresized until
  // execv has used them.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string dir = dir_.string();

  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return {-1, "", std::string("forkpty: ") + strerror(errno)};
  if (pid == 0) {
    // A failed chdir skips execv, and a failed execv falls through, so either failure ends the
    // child with 127.
    if (chdir(dir.c_str()) == 0) execv(argv[0], argv.data());
    _exit(127);
  }
  // Reading ends with EIO once the child's side of the terminal is closed.
  std::string screen;
  char buffer[4096];
  for (;;) {
    // A signal-interrupted read is retried; end of file or any other error ends the capture.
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

void Q9dos::MakeItems() {
  Outcome o = Run("import items.dat --layout item.layout --from items.csv --create");
  ASSERT_EQ(o.status, 0) << o.err;
}

