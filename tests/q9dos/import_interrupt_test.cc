// q9dos import --append stopped part-way: by a signal that asks it to stop
// (it stops at a record boundary, puts the file back and says so) and by
// a kill it cannot see (the next command of ours puts the file back).
#if !defined(_WIN32)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace {

namespace fs = std::filesystem;

std::string Rows(uint32_t first, uint32_t count) {
  std::string csv = "ID,NAME.FIRST\n";
  for (uint32_t id = first; id < first + count; ++id)
    csv += std::to_string(id) + ",R" + std::to_string(id) + "\n";
  return csv;
}

// q9dos with `args` in `dir`, its output in out.txt and err.txt, not
// waited for.
pid_t Start(const fs::path& dir, const std::vector<std::string>& args) {
  const std::string program = BuiltFile(kProgramName);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Waits until `path` exists or the process has ended; true when it exists.
bool AwaitFile(const fs::path& path, pid_t pid, int* status) {
  for (;;) {
    if (fs::exists(path)) return true;
    if (waitpid(pid, status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

class ImportInterrupt : public Q9dos {
 protected:
  void SetUp() override {
    Q9dos::SetUp();
    WriteAll(dir_ / "start.csv", Rows(1, 50));
    ASSERT_EQ(Run("import items.dat -l item.layout --from start.csv --create").status, 0);
    before_ = ReadAll(dir_ / "items.dat");
    WriteAll(dir_ / "more.csv", Rows(100, 200000));
  }
  std::vector<std::string> Append() const {
    return {"import", "items.dat", "-l", "item.layout", "--from", "more.csv", "--append"};
  }

  std::string before_;
};

TEST_F(ImportInterrupt, ASignalToStopPutsTheFileBackAndSaysSo) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t pid = Start(dir_, Append());
    int status = 0;
    // The journal appears just before the file changes.
    ASSERT_TRUE(AwaitFile(dir_ / "items.dat.q9journal", pid, &status))
        << ReadAll(dir_ / "err.txt");
    kill(pid, signal);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string err = ReadAll(dir_ / "err.txt");
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 130) << err;
    EXPECT_TRUE(Contains(err, "stopped")) << err;
    EXPECT_TRUE(Contains(err, "put back as it was before")) << err;
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_EQ(ReadAll(dir_ / "items.dat"), before_);
    EXPECT_FALSE(fs::exists(dir_ / "items.dat.q9journal"));
  }
}

TEST_F(ImportInterrupt, AKilledAppendIsPutBackByTheNextCommand) {
  const pid_t pid = Start(dir_, Append());
  int status = 0;
  ASSERT_TRUE(AwaitFile(dir_ / "items.dat.q9journal", pid, &status))
      << ReadAll(dir_ / "err.txt");
  // Some of the records may be in the file by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  kill(pid, SIGKILL);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const Outcome stat = Run("stat items.dat -l item.layout");
  EXPECT_EQ(stat.status, 0) << stat.err;
  const std::string now = ReadAll(dir_ / "items.dat");
  EXPECT_EQ(now, before_) << "the kill came after the change ended; " << now.size();
  EXPECT_FALSE(fs::exists(dir_ / "items.dat.q9journal"));
  // And the next import adds its records after the file's own.
  WriteAll(dir_ / "one.csv", Rows(7, 1));
  EXPECT_EQ(Run("import items.dat -l item.layout --from one.csv --append").status, 0);
  EXPECT_EQ(ReadAll(dir_ / "items.dat").size(), before_.size() + kRecordLength);
}

// A new file stopped while it is made is not made, and leaves no work file;
// one that a kill left is removed by the next import to the same name.
TEST_F(ImportInterrupt, AStoppedOrKilledCreateLeavesNoFileBehind) {
  const std::vector<std::string> create = {"import", "new.dat",  "-l",      "item.layout",
                                           "--from", "more.csv", "--create"};
  for (int signal : {SIGINT, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t pid = Start(dir_, create);
    const fs::path work = dir_ / ("new.dat.q9import-" + std::to_string(pid));
    int status = 0;
    ASSERT_TRUE(AwaitFile(work, pid, &status)) << ReadAll(dir_ / "err.txt");
    kill(pid, signal);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (signal == SIGINT) {
      const std::string err = ReadAll(dir_ / "err.txt");
      ASSERT_TRUE(WIFEXITED(status)) << err;
      EXPECT_EQ(WEXITSTATUS(status), 130) << err;
      EXPECT_TRUE(Contains(err, "new.dat: stopped; the new file was not made")) << err;
      EXPECT_FALSE(fs::exists(work));
    } else {
      EXPECT_TRUE(fs::exists(work));
      EXPECT_EQ(Run("import new.dat -l item.layout --from start.csv --create").status, 0);
      EXPECT_FALSE(fs::exists(work));
      EXPECT_TRUE(fs::exists(dir_ / "new.dat"));
      fs::remove(dir_ / "new.dat");
    }
    EXPECT_FALSE(fs::exists(dir_ / "new.dat"));
  }
}

// An append killed at any moment and run again with --resume leaves each
// row in the file once; rows that end the file already are skipped, also
// when only the first of them are there.
TEST_F(ImportInterrupt, AnAppendRunAgainWithResumeAddsEachRowOnce) {
  std::vector<std::string> resume = Append();
  resume.push_back("--resume");
  const pid_t pid = Start(dir_, Append());
  int status = 0;
  ASSERT_TRUE(AwaitFile(dir_ / "items.dat.q9journal", pid, &status))
      << ReadAll(dir_ / "err.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  kill(pid, SIGKILL);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::string command;
  for (const std::string& arg : resume) command += arg + " ";
  const Outcome again = Run(command);
  ASSERT_EQ(again.status, 0) << again.err;
  const uint64_t all = before_.size() + 200000ull * kRecordLength;
  EXPECT_EQ(ReadAll(dir_ / "items.dat").size(), all);
  const Outcome once_more = Run(command);
  EXPECT_EQ(once_more.out,
            "imported 0 records into items.dat (the first 200000 rows were at its end "
            "already)\n");
  EXPECT_EQ(ReadAll(dir_ / "items.dat").size(), all);

  // The file ends with the first two rows of the input: the third is added.
  WriteAll(dir_ / "two.csv", Rows(7, 2));
  WriteAll(dir_ / "three.csv", Rows(7, 3));
  ASSERT_EQ(Run("import items.dat -l item.layout --from two.csv --append").status, 0);
  const Outcome third =
      Run("import items.dat -l item.layout --from three.csv --append --resume");
  EXPECT_EQ(third.out,
            "imported 1 records into items.dat (the first 2 rows were at its end "
            "already)\n");
  EXPECT_EQ(ReadAll(dir_ / "items.dat").size(), all + 3 * kRecordLength);
}

}  // namespace

}  // namespace q9dos

#endif  // !_WIN32
