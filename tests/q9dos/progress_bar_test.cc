// q9dos draws a progress bar on stderr for a job of at least 50,000 units
// (bytes of input for an import, records for an export), and only when
// stderr is a terminal: the tests run it on a pseudo-terminal and with its
// output to files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

// A pseudo-terminal is POSIX's; on Windows the bar's console check is
// GetConsoleMode, and these tests do not run there.
#if !defined(_WIN32)

namespace {

// The percentage of each drawing of `label`'s bar on `screen`, in order.
std::vector<int> PercentagesDrawn(const std::string& screen, const std::string& label) {
  std::vector<int> percents;
  const std::string start = "\r" + label + "  [";
  for (size_t at = screen.find(start); at != std::string::npos;
       at = screen.find(start, at + 1)) {
    const size_t end = screen.find(']', at);
    if (end == std::string::npos) break;
    percents.push_back(std::atoi(screen.c_str() + end + 1));  // "]   42%"
  }
  return percents;
}

TEST_F(Q9dos, ProgressBarOnATerminalForALongJobOnly) {
  // One-byte records: a row of CSV is two bytes, a record one.
  WriteAll(dir_ / "byte.layout", "record B\nN byte\n");
  std::string rows = "N\n";
  while (rows.size() < 50000) rows += "7\n";
  WriteAll(dir_ / "long.csv", rows);                              // 50,000 bytes
  WriteAll(dir_ / "short.csv", rows.substr(0, rows.size() - 2));  // 49,998 bytes
  WriteAll(dir_ / "long.dat", std::string(50000, '\7'));          // 50,000 records
  WriteAll(dir_ / "short.dat", std::string(49999, '\7'));         // 49,999 records

  const struct {
    std::vector<std::string> args;
    const char* label;
    uint64_t count;  // 0: no bar
    const char* out;
  } kCases[] = {
      {{"import", "in1.dat", "-l", "byte.layout", "--from", "long.csv", "--create",
        "--replace"},
       "import",
       24999,
       "imported 24999 records into in1.dat\r\n"},
      {{"import", "in2.dat", "-l", "byte.layout", "--from", "short.csv", "--create",
        "--replace"},
       "import",
       0,
       "imported 24998 records into in2.dat\r\n"},
      {{"export", "long.dat", "-l", "byte.layout", "-o", "long.out.csv"},
       "export",
       50000,
       "exported 50000 records to long.out.csv\r\n"},
      {{"export", "short.dat", "-l", "byte.layout", "-o", "short.out.csv"},
       "export",
       0,
       "exported 49999 records to short.out.csv\r\n"},
  };
  for (const auto& c : kCases) {
    const std::string command = c.args[0] + " " + c.args[1];
    Outcome shown = RunOnTerminal(c.args);
    ASSERT_EQ(shown.status, 0) << command << "\n" << shown.out << shown.err;
    const std::vector<int> drawn = PercentagesDrawn(shown.out, c.label);
    if (c.count == 0) {
      EXPECT_EQ(shown.out, c.out) << command;
    } else {
      ASSERT_FALSE(drawn.empty()) << command << "\n" << shown.out;
      EXPECT_EQ(drawn.front(), 0) << command;
      EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end())) << command;
      EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 100), 1) << command;
      const std::string last = "\r" + std::string(c.label) + "  [" +
                               std::string(30, '#') + "]  100%  " +
                               std::to_string(c.count) + " records\r\n";
      const std::string ending = last + c.out;
      const size_t tail = std::min(shown.out.size(), ending.size());
      EXPECT_EQ(shown.out.substr(shown.out.size() - tail), ending) << command;
    }

    // The same job with its output to files draws nothing.
    std::string args;
    for (const std::string& word : c.args) args += word + " ";
    Outcome quiet = Run(args);
    ASSERT_EQ(quiet.status, 0) << command << "\n" << quiet.err;
    EXPECT_TRUE(quiet.err.empty()) << command << ": " << quiet.err.substr(0, 200);
  }
}

}  // namespace

#endif  // !defined(_WIN32)

}  // namespace q9dos
