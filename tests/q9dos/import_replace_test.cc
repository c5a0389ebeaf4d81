// q9dos import --replace: the rows written over the file's records in
// place, so that the file stays the same file, all of them or none, and
// only when the rows give every column or the user says the others are to
// be cleared. And a new file (--create) that fails leaves nothing behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/kill_rounds.h"
#endif

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "ID,NAME.FIRST,NAME.LAST,PRICE,QTY,RATE,FLAG\n";

// A row of item.layout that gives every column, each value drawn from `id`.
std::string Row(uint32_t id) {
  return std::to_string(id) + ",F" + std::to_string(id % 1000) + ",L" +
         std::to_string(id % 100) + "," + std::to_string(id % 9999) + ".25," +
         std::to_string(id % 65536) + ",0.5," + std::to_string(id % 256) + "\n";
}

// Rows with the IDs first..first+count-1.
std::string FullRows(uint32_t first, uint32_t count) {
  std::string csv = kHeader;
  for (uint32_t id = first; id < first + count; ++id) csv += Row(id);
  return csv;
}

class ImportReplace : public Q9dos {
 protected:
  // The records that importing `csv` into a new file gives, made apart from
  // the replace under test.
  std::string RecordsOf(const std::string& csv, const std::string& options = "") {
    WriteAll(dir_ / "reference.csv", csv);
    fs::remove(dir_ / "reference.dat");
    const Outcome made = Run(
        "import reference.dat -l item.layout --from reference.csv --create " + options);
    EXPECT_EQ(made.status, 0) << made.err;
    return ReadAll(dir_ / "reference.dat");
  }
  // Makes items.dat from `csv`.
  void MakeFrom(const std::string& csv) { WriteAll(dir_ / "items.dat", RecordsOf(csv)); }
  // The names in the folder, without the fixture's own files.
  std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != "stdin.txt" && name != "stdout.txt" && name != "stderr.txt")
        names.insert(name);
    }
    return names;
  }
  bool JournalLeft() { return fs::exists(dir_ / "items.dat.q9journal"); }
};

TEST_F(ImportReplace, RefusesRowsThatLackColumnsAndNamesThemUnlessToldToClear) {
  const struct {
    const char* what;
    const char* input;
    const char* rows;
    const char* options;
    int status;
    const char* says;  // on standard error; "" when it went through
  } kCases[] = {
      {"a CSV of two columns", "rows.csv", "ID,NAME.FIRST\n9,Zed\n", "", 2,
       "rows.csv has no column for NAME.LAST, PRICE, QTY, RATE, FLAG, so --replace "
       "would clear those fields in every record (--clear-missing clears them)"},
      {"a CSV that lacks one column", "rows.csv",
       "ID,NAME.FIRST,NAME.LAST,PRICE,QTY,RATE\n9,Zed,Ng,1,2,3\n", "", 2,
       "has no column for FLAG, so --replace would clear that field"},
      // A JSON line may leave a key out: a column counts as given when any
      // line names it.
      {"JSON lines", "rows.jsonl",
       "{\"ID\":9,\"NAME.FIRST\":\"Zed\"}\n{\"ID\":10,\"PRICE\":\"2.50\",\"FLAG\":1}\n",
       "", 2, "rows.jsonl has no column for NAME.LAST, QTY, RATE, so"},
      {"a CSV of two columns, told to clear the rest", "rows.csv",
       "ID,NAME.FIRST\n9,Zed\n", "--clear-missing", 0, ""},
      // CODE lies over QTY: it is never asked for.
      {"every column by its SQL name", "rows.csv",
       "id,name_first,NAME_LAST,price,qty,rate,flag\n9,Zed,Ng,1,2,3,4\n", "", 0, ""},
  };
  MakeFrom(FullRows(1, 5));
  const std::string before = ReadAll(dir_ / "items.dat");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteAll(dir_ / "items.dat", before);
    WriteAll(dir_ / c.input, c.rows);
    const Outcome o =
        Run(std::string("import items.dat -l item.layout --replace --from ") + c.input +
            " " + c.options);
    EXPECT_EQ(o.status, c.status) << o.err;
    if (c.status != 0) {
      EXPECT_TRUE(Contains(o.err, c.says)) << o.err;
      EXPECT_EQ(Lines(o.err), 1) << o.err;
      EXPECT_EQ(ReadAll(dir_ / "items.dat"), before);
    } else {
      EXPECT_EQ(ReadAll(dir_ / "items.dat"), RecordsOf(c.rows)) << o.err;
    }
  }
  // An append adds new records, whose missing columns are blank as asked.
  WriteAll(dir_ / "items.dat", before);
  WriteAll(dir_ / "one.csv", "ID,NAME.FIRST\n9,Zed\n");
  const Outcome appended = Run("import items.dat -l item.layout --append --from one.csv");
  EXPECT_EQ(appended.status, 0) << appended.err;
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), before + RecordsOf("ID,NAME.FIRST\n9,Zed\n"));
  const Outcome alone =
      Run("import items.dat -l item.layout --append --from one.csv --clear-missing");
  EXPECT_EQ(alone.status, 2);
  EXPECT_TRUE(Contains(alone.err, "--clear-missing requires --replace")) << alone.err;
}

// With --oem the records reach the file converted as the driver converts
// the records of a new file.
TEST_F(ImportReplace, ConvertsTextToTheOemCharacterSetAsANewFileGetsIt) {
  const std::string rows = std::string(kHeader) + "7,Ren\xC3\xA9,Stra\xC3\x9F,1,2,3,4\n";
  const std::string converted = RecordsOf(rows, "--oem --encoding 1252");
  ASSERT_NE(converted, RecordsOf(rows, "--encoding 1252"));
  MakeFrom(FullRows(1, 3));
  WriteAll(dir_ / "rows.csv", rows);
  const Outcome o = Run(
      "import items.dat -l item.layout --from rows.csv --replace --oem --encoding 1252");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), converted);
}

// A bad row, or a file-size limit, stops a new file part-way: no file is
// left under the target's name or beside it.
TEST_F(ImportReplace, ANewFileThatFailsLeavesNothingBehind) {
  WriteAll(dir_ / "bad.csv", FullRows(1, 50) + "51,F,L,1.234,1,1,1\n");
  const std::set<std::string> before = Names();
  const Outcome bad = Run("import new.dat -l item.layout --from bad.csv --create");
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(Contains(bad.err, "bad.csv:52: field PRICE")) << bad.err;
  EXPECT_EQ(Names(), before);
#if !defined(_WIN32)
  WriteAll(dir_ / "many.csv", FullRows(1, 200));
  const std::set<std::string> with_many = Names();
  const std::string command =
      "cd '" + dir_.string() + "' && ulimit -f 2 && '" + BuiltFile(kProgramName) +
      "' import new.dat -l item.layout --from many.csv --create 2>stderr.txt";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_EQ(Names(), with_many) << ReadAll(dir_ / "stderr.txt");
#endif
}

#if !defined(_WIN32)
// The file keeps its inode, and with it its owner, group, mode and hard
// links, whether the replace cuts it or grows it.
TEST_F(ImportReplace, KeepsTheFileItselfWithItsModeAndHardLinks) {
  MakeFrom(FullRows(1, 40));
  fs::permissions(dir_ / "items.dat", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::others_read);
  fs::create_hard_link(dir_ / "items.dat", dir_ / "twin.dat");
  struct stat made {};
  ASSERT_EQ(stat((dir_ / "items.dat").c_str(), &made), 0);
  for (const uint32_t count : {25u, 60u}) {
    SCOPED_TRACE(count);
    const std::string rows = FullRows(1000 + count, count);
    WriteAll(dir_ / "rows.csv", rows);
    const Outcome o = Run("import items.dat -l item.layout --from rows.csv --replace");
    ASSERT_EQ(o.status, 0) << o.err;
    struct stat now {};
    ASSERT_EQ(stat((dir_ / "items.dat").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, made.st_ino);
    EXPECT_EQ(now.st_mode, made.st_mode);
    EXPECT_EQ(now.st_uid, made.st_uid);
    EXPECT_EQ(now.st_nlink, 2u);
    const std::string expected = RecordsOf(rows);
    EXPECT_EQ(ReadAll(dir_ / "items.dat"), expected);
    EXPECT_EQ(ReadAll(dir_ / "twin.dat"), expected);
    EXPECT_FALSE(JournalLeft());
    for (const std::string& name : Names())
      EXPECT_FALSE(Contains(name, ".q9import")) << name;
  }
}

// The user's open mode holds for a replacement too: a read-only one
// replaces nothing.
TEST_F(ImportReplace, OpensTheFileInTheModeTheUserGives) {
  MakeFrom(FullRows(1, 40));
  const std::string before = ReadAll(dir_ / "items.dat");
  WriteAll(dir_ / "rows.csv", FullRows(500, 10));
  const Outcome o =
      Run("--mode 0x40 import items.dat -l item.layout --from rows.csv --replace");
  EXPECT_NE(o.status, 0) << o.out;
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), before);
  EXPECT_FALSE(JournalLeft());
}

// A write that fails part-way (the file may not grow past, or be written
// beyond, 2048 bytes; q9dos ignores the signal of a write past the limit)
// is undone by q9dos itself: the file is byte for byte as before.
TEST_F(ImportReplace, AReplaceThatFailsPartWayPutsTheFileBackAsItWas) {
  const std::string hundred = FullRows(1, 100);  // 2900 bytes
  // The same rows but the first and the last: the first record is written
  // before the last one fails.
  std::string ends_changed = kHeader + Row(901);
  for (uint32_t id = 2; id < 100; ++id) ends_changed += Row(id);
  ends_changed += Row(902);
  const struct {
    const char* what;
    std::string file;
    std::string rows;
    const char* options;
  } kCases[] = {
      {"grows past the limit", RecordsOf(FullRows(1, 10)), hundred, ""},
      {"writes past the limit", RecordsOf(hundred), ends_changed, ""},
      // The record first written holds a character that the OEM character
      // set has and the ANSI one lacks: it comes back only as its own byte.
      {"writes past the limit, with --oem", RecordsOf(hundred).replace(4, 1, "\xC4"),
       ends_changed, "--oem"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteAll(dir_ / "items.dat", c.file);
    WriteAll(dir_ / "rows.csv", c.rows);
    const std::string command =
        "cd '" + dir_.string() + "' && ulimit -f 2 && '" + BuiltFile(kProgramName) +
        "' import items.dat -l item.layout --from rows.csv --replace " + c.options +
        " >stdout.txt 2>stderr.txt";
    EXPECT_NE(std::system(command.c_str()), 0);
    const std::string err = ReadAll(dir_ / "stderr.txt");
    EXPECT_TRUE(Contains(err, "the file was put back as it was before")) << err;
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_EQ(ReadAll(dir_ / "items.dat"), c.file);
    EXPECT_FALSE(JournalLeft());
  }
}

// q9dos run in the test's folder as a process of its own, which the test
// can kill; its output goes nowhere.
class Q9dosProcess {
 public:
  Q9dosProcess(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), BuiltFile(kProgramName));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string folder = dir.string();
    pid_ = fork();
    if (pid_ == 0) {
      const int nowhere = open("/dev/null", O_RDWR);
      dup2(nowhere, 0);
      dup2(nowhere, 1);
      dup2(nowhere, 2);
      if (chdir(folder.c_str()) == 0) execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Q9dosProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  Q9dosProcess(const Q9dosProcess&) = delete;
  Q9dosProcess& operator=(const Q9dosProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Whether it is still running (false once it has ended).
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
  }
  void Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
  }
  void Wait() {
    int status = 0;
    while (pid_ > 0 && waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Waits until `trigger` exists or the process has ended; false when it
// ended first.
bool AwaitFile(const fs::path& trigger, Q9dosProcess& process) {
  std::error_code ignored;
  while (!fs::exists(trigger, ignored)) {
    if (!process.Running()) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

// A replace that cuts the file, stopped at a random moment once its journal
// exists, by SIGKILL or SIGTERM in turn: once q9dos has opened the file
// again, it is exactly as before the replace or exactly as after it.
TEST_F(ImportReplace, AKilledReplaceIsAllOrNothingOnceTheFileIsOpenedAgain) {
  const std::string original = RecordsOf(FullRows(1, 6000));
  const std::string inputs[] = {FullRows(100000, 4000), FullRows(200000, 4000)};
  const std::string results[] = {RecordsOf(inputs[0]), RecordsOf(inputs[1])};
  const fs::path journal = dir_ / "items.dat.q9journal";
  const std::vector<std::string> replace = {
      "import", "items.dat", "-l", "item.layout", "--from", "rows.csv", "--replace"};

  // How long a replace keeps its journal: the kills land between its
  // appearance and the commit point, where the file changes.
  WriteAll(dir_ / "items.dat", original);
  WriteAll(dir_ / "rows.csv", inputs[0]);
  std::chrono::microseconds window{0};
  {
    Q9dosProcess timed(dir_, replace);
    ASSERT_TRUE(timed.Started());
    ASSERT_TRUE(AwaitFile(journal, timed));
    const auto seen = std::chrono::steady_clock::now();
    std::error_code ignored;
    while (fs::exists(journal, ignored) && timed.Running())
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    window = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - seen);
    timed.Wait();
  }
  ASSERT_EQ(ReadAll(dir_ / "items.dat"), results[0]);

  std::mt19937 random(TortureSeed());
  std::uniform_int_distribution<int64_t> delay(0, window.count());
  KillFigures figures{"q9dos import --replace of 4000 records over 6000"};
  const int rounds = TortureRounds(10);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const int which = round % 2;
    WriteAll(dir_ / "items.dat", original);
    WriteAll(dir_ / "rows.csv", inputs[which]);
    {
      Q9dosProcess q9dos(dir_, replace);
      ASSERT_TRUE(q9dos.Started());
      if (AwaitFile(journal, q9dos)) {
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        if (q9dos.Running()) {
          ++figures.killed;
          q9dos.Signal(round % 4 < 2 ? SIGKILL : SIGTERM);
        }
      }
      q9dos.Wait();
    }
    const Outcome opened = Run("stat items.dat -l item.layout");
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_FALSE(JournalLeft());
    const std::string now = ReadAll(dir_ / "items.dat");
    ++figures.rounds;
    if (now == original)
      ++figures.before;
    else if (now == results[which])
      ++figures.after;
    else
      ++figures.other;
  }
  ReportFigures(figures);
  EXPECT_EQ(figures.other, 0);
  EXPECT_GT(figures.killed, 0);
}
#endif

}  // namespace

}  // namespace q9dos
