#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

// Runs `sql` on `db`: the first cell of the first row, or "error: ...".
std::string Answer(sqlite3* db, const std::string& sql) {
  std::string answer = "(no row)";
  char* error = nullptr;
  const int rc = sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int, char** cells, char**) {
        *static_cast<std::string*>(out) = cells[0] != nullptr ? cells[0] : "NULL";
        return 1;  // the first row is enough
      },
      &answer, &error);
  if (rc != SQLITE_OK && rc != SQLITE_ABORT) answer = std::string("error: ") + error;
  sqlite3_free(error);
  return answer;
}

// A file the user may read but not write (mode 0444) is read in the
// default mode, which asks to read and write; writes are refused with the
// reason. Root may write any file, so the statements run in a child
// process as an ordinary user when the test runs as root.
TEST_F(SqlTest, AFileThatMayOnlyBeReadServesReadsAndRefusesWrites) {
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod("customers.layout", 0444), 0);
  ASSERT_EQ(chmod("customers.dat", 0444), 0);
  const std::string before = FileBytes();
  const char* kStatements[] = {
      "CREATE VIRTUAL TABLE c USING dosfile('customers.dat', 'customers.layout')",
      "SELECT count(*) FROM c",
      "SELECT count(*) FROM dosfile('customers.dat', 'customers.layout')",
      "UPDATE c SET STATUS = 1 WHERE rowid = 1",
      "INSERT INTO c(ID) VALUES (1)",
  };
  int answers[2];
  ASSERT_EQ(pipe(answers), 0);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    close(answers[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    std::string lines;
    for (const char* sql : kStatements) lines += Answer(db_, sql) + "\n";
    if (write(answers[1], lines.data(), lines.size()) !=
        static_cast<ssize_t>(lines.size()))
      _exit(3);
    _exit(0);
  }
  close(answers[1]);
  std::string lines;
  char buffer[512];
  for (ssize_t n; (n = read(answers[0], buffer, sizeof buffer)) > 0;)
    lines.append(buffer, n);
  close(answers[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string kRefused =
      "error: dosfile: customers.dat may only be read (opening it to write was denied), "
      "so the table takes no INSERT or UPDATE";
  EXPECT_EQ(lines, "(no row)\n2500\n2500\n" + kRefused + "\n" + kRefused + "\n");
  EXPECT_TRUE(FileBytes() == before);
}

}  // namespace

}  // namespace q9dos

#endif
